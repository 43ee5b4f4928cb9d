/*
 * Lists the recorded attempts page by page, lets the player narrow them to one stage, and replays
 * or shares the picked one. Data flows one way: reload copies the history into all_, setFilter
 * copies the matching entries into shown_, and showRows writes the current page of shown_ into a
 * fixed set of row buttons. first_ and picked_ are both indexes into shown_, not row numbers, and
 * go back to 0 whenever the filter is applied. Changes to the filter, page or pick end in
 * showRows, which brings rows, arrows and action buttons up to date together.
 */
#include "screens/history/HistoryLayer.h"

#include <time.h>

#include <algorithm>
#include <cstdio>

#include "engine/base/Log.h"
#include "layout/FieldLayout.h"
#include "navigation/Navigation.h"
#include "services/NativeCodeLauncher.h"
#include "text/Utility.h"

namespace {

const char* const kRowPicture = "common/alert_btn_big.png";
const char* const kSmall = "common/alert_btn_small.png";
/// The list: rows 88 field units apart from 270 below the field's top.
constexpr float kRowPitch = 88;
// This is 298 above the centre, so the seven rows run from 298 down to -230.
constexpr float kFirstRowY = 568 - 270;
/// Rows 560 × 80, the small buttons 208 × 80 and the arrows 104 × 80: a
/// thumb's height on a phone.
constexpr float kRowScaleX = 560.0f / 520;
constexpr float kButtonScaleX = 0.8f;
constexpr float kArrowScaleX = 0.4f;
/// The picked row stands out; the others are dimmed.
constexpr uint8_t kPickedOpacity = 255, kOtherOpacity = 120;

LocalizedLabelPtr greenLabel(const std::string& key, float size) {
    auto label = LocalizedLabel::create(key, size);
    label->setTextColor(field::kTextGreen);
    return label;
}

// Text without the marker comes back unchanged, and later markers stay as they are.
std::string replaceFirst(std::string text, const std::string& marker, const std::string& by) {
    const size_t at = text.find(marker);
    if (at != std::string::npos) text.replace(at, marker.size(), by);
    return text;
}

}  // namespace

std::shared_ptr<HistoryLayer> HistoryLayer::create() {
    auto page = std::make_shared<HistoryLayer>();
    page->initialize("HISTORY");
    return page;
}

// A player-made stage shows its own name, a built-in one its number, as in "STAGE 12". Frames are
// turned into seconds at 60 a second, so an end at frame 150 reads "2.50 s".
std::string HistoryLayer::rowText(const HistoryEntry& entry) {
    const std::string stage = entry.playerStage.empty() ? "STAGE " + std::to_string(entry.stage) : entry.playerStage;
    const char* end = entry.end == AttemptEnd::Cleared ? "HISTORY_CLEARED" : "HISTORY_LOST";
    char seconds[32];
    std::snprintf(seconds, sizeof seconds, "%.2f s", double(entry.endFrame) / 60);
    char when[32] = "";
    const time_t t = time_t(entry.when);
    struct tm local {};
    // If the time cannot be converted, the date stays empty and the rest of the row is still
    // shown.
    if (localtime_r(&t, &local)) strftime(when, sizeof when, "%m-%d %H:%M", &local);
    return stage + "   " + Utility::getLocalizedString(end) + "   " + seconds + "   " + when;
}

// The row buttons are made once and refilled afterwards. reload has to come last, because showRows
// touches every label and button created above it.
void HistoryLayer::build() {
    filterLabel_ = LocalizedLabel::createWithString("", 30);
    filterLabel_->setTextColor(field::kTextGreen);
    addChild(filterLabel_, 10);
    pageLabel_ = plainLabel("", 30);
    pageLabel_->setTextColor(field::kTextGreen);
    addChild(pageLabel_, 10);

    filterPrevious_ = textButton(kSmall, plainLabel("<", 40), [this] { previousFilter(); });
    filterNext_ = textButton(kSmall, plainLabel(">", 40), [this] { nextFilter(); });
    previous_ = textButton(kSmall, plainLabel("<", 40), [this] { previousPage(); });
    next_ = textButton(kSmall, plainLabel(">", 40), [this] { nextPage(); });
    for (const engine::MenuItemPtr& arrow : {filterPrevious_, filterNext_, previous_, next_}) arrow->setScale(kArrowScaleX, 1);
    for (size_t i = 0; i < kRowsPerPage; ++i) {
        auto label = LocalizedLabel::createWithString("", 26);
        label->setTextColor(field::kTextGreen);
        // The captured number is the row on screen, not an entry; pick adds first_ to find the
        // attempt on the current page.
        auto row = textButton(kRowPicture, label, [this, i] { pick(i); });
        widen(*row, kRowScaleX);
        rows_.push_back(row);
    }
    watch_ = textButton(kSmall, greenLabel("WATCH_AGAIN", 26), [this] { watchAgain(); });
    share_ = textButton(kSmall, greenLabel("SHARE_REPLAY", 26), [this] { share(); });
    for (const engine::MenuItemPtr& button : {watch_, share_}) widen(*button, kButtonScaleX);
    for (const engine::MenuItemPtr& item : {filterPrevious_, filterNext_}) buttons_->addChild(item);
    for (const engine::MenuItemPtr& row : rows_) buttons_->addChild(row);
    for (const engine::MenuItemPtr& item : {previous_, next_, watch_, share_}) buttons_->addChild(item);
    reload();
}

// Dividing the label's scale by the button's cancels the stretch. A row is drawn at 560 / 520,
// about 1.077, so a label of scale 1 becomes about 0.929 and their product is 1 again. The button
// must already carry its label.
void HistoryLayer::widen(engine::MenuItem& button, float scaleX) {
    button.setScale(scaleX, 1);
    engine::Label* label = buttonLabel(button);
    label->setScaleX(label->scaleX() / scaleX);
}

// Labels are children of the page and need the centre added, while the buttons are placed relative
// to it. With seven rows pageY is 298 - 616 - 4 = -322, and the action buttons sit at -422.
void HistoryLayer::layout() {
    const float cx = centreX(), cy = field::window().height / 2;
    filterLabel_->setPosition(cx, cy + 568 - 170);
    filterPrevious_->setPosition(-250, 568 - 170);
    filterNext_->setPosition(250, 568 - 170);
    for (size_t i = 0; i < rows_.size(); ++i) rows_[i]->setPosition(0, kFirstRowY - float(i) * kRowPitch);
    const float pageY = kFirstRowY - float(kRowsPerPage) * kRowPitch - 4;
    previous_->setPosition(-200, pageY);
    next_->setPosition(200, pageY);
    pageLabel_->setPosition(cx, cy + pageY);
    watch_->setPosition(-115, pageY - 100);
    share_->setPosition(115, pageY - 100);
}

void HistoryLayer::pageShown() { reload(); }

void HistoryLayer::reload() {
    std::vector<HistoryEntry> entries = PlayHistory::entries();
    // The history is copied in reverse to put the newest attempt first.
    all_.assign(entries.rbegin(), entries.rend());
    const std::vector<std::string> names = stageNames();
    // A filter whose stage no longer occurs in the history falls back to all stages, so the page
    // does not open on an empty list.
    if (std::find(names.begin(), names.end(), filter_) == names.end()) filter_.clear();
    setFilter(filter_);
}

// Each name is kept where it is first met, so attempts at 7, 3, 7 and 12, newest first, give 7, 3,
// 12.
std::vector<std::string> HistoryLayer::stageNames() const {
    std::vector<std::string> names;
    for (const HistoryEntry& entry : all_)
        if (std::find(names.begin(), names.end(), entry.stageName()) == names.end()) names.push_back(entry.stageName());
    return names;
}

// reload passes filter_ itself, which is harmless as assigning a string to itself leaves it
// unchanged. The page and the pick start over because old indexes would mean other attempts in the
// new list.
void HistoryLayer::setFilter(const std::string& name) {
    filter_ = name;
    shown_.clear();
    for (const HistoryEntry& entry : all_)
        if (filter_.empty() || entry.stageName() == filter_) shown_.push_back(entry);
    first_ = 0;
    picked_ = 0;
    if (filter_.empty()) {
        filterLabel_->setString(Utility::getLocalizedString("HISTORY_ALL"));
    } else {
        // Entries let through share one stage name, so the first tells whether it is a player-made
        // stage, shown as it is, or a built-in one, shown after "STAGE".
        filterLabel_->setString(shown_.empty() || !shown_.front().playerStage.empty() ? filter_ : "STAGE " + filter_);
    }
    setStatus(all_.empty() ? Utility::getLocalizedString("HISTORY_EMPTY") : "");
    showRows();
}

void HistoryLayer::nextFilter() { stepFilter(1); }

void HistoryLayer::previousFilter() { stepFilter(-1); }

void HistoryLayer::stepFilter(int direction) {
    std::vector<std::string> names = stageNames();
    names.insert(names.begin(), "");  // every stage
    const int count = int(names.size());
    const int at = int(std::find(names.begin(), names.end(), filter_) - names.begin());
    // Adding count keeps the remainder from going negative. With "", 7, 3, 12 and all stages
    // chosen, a step back gives (0 - 1 + 4) % 4 = 3, stage 12.
    setFilter(names[size_t((at + direction + count) % count)]);
}

// With 15 attempts first_ goes 0, 7, 14 and stops there, as 14 + 7 is past the end. The pick moves
// along so that it stays on the visible page.
void HistoryLayer::nextPage() {
    if (first_ + kRowsPerPage >= shown_.size()) return;
    first_ += kRowsPerPage;
    picked_ = first_;
    showRows();
}

void HistoryLayer::previousPage() {
    if (first_ == 0) return;
    // The indexes are unsigned, so the step is capped at first_ to keep it from wrapping below
    // zero.
    first_ -= std::min(first_, kRowsPerPage);
    picked_ = first_;
    showRows();
}

void HistoryLayer::pick(size_t row) {
    // A row past the end of a short last page is ignored, which keeps picked_ on a real attempt.
    if (first_ + row >= shown_.size()) return;
    picked_ = first_ + row;
    showRows();
}

void HistoryLayer::showRows() {
    for (size_t i = 0; i < rows_.size(); ++i) {
        const size_t at = first_ + i;
        const bool used = at < shown_.size();
        rows_[i]->setVisible(used);
        rows_[i]->setEnabled(used);
        if (!used) continue;
        const uint8_t opacity = at == picked_ ? kPickedOpacity : kOtherOpacity;
        rows_[i]->setOpacity(opacity);
        if (auto* label = buttonLabel(*rows_[i])) {
            label->setString(rowText(shown_[at]));
            label->setOpacity(opacity);
        }
    }
    // Rounds up: 15 attempts make (15 + 6) / 7 = 3 pages, and first_ = 14 reads "3 / 3". A single
    // page shows no number.
    const size_t pages = (shown_.size() + kRowsPerPage - 1) / kRowsPerPage;
    pageLabel_->setString(pages > 1 ? std::to_string(first_ / kRowsPerPage + 1) + " / " + std::to_string(pages) : "");
    previous_->setVisible(first_ > 0);
    next_->setVisible(first_ + kRowsPerPage < shown_.size());
    const bool any = !shown_.empty();
    for (const engine::MenuItemPtr& button : {watch_, share_}) {
        button->setVisible(any);
        button->setEnabled(any);
    }
    // This depends on the whole history rather than the filtered list, so a filter that lets
    // nothing through can still be stepped away from.
    filterPrevious_->setVisible(!all_.empty());
    filterNext_->setVisible(!all_.empty());
}

void HistoryLayer::watchAgain() {
    if (picked_ >= shown_.size()) return;
    // The error callback holds the page weakly, so a failure reported after the page has gone is
    // dropped.
    std::weak_ptr<HistoryLayer> weak = std::static_pointer_cast<HistoryLayer>(shared_from_this());
    Navigation::watchAgain(shown_[picked_], [] { Navigation::toMenu(); }, [weak](const std::string& messageKey) {
        if (auto page = weak.lock()) page->showError(messageKey);
    });
}

void HistoryLayer::share() {
    if (picked_ >= shown_.size()) return;
    const HistoryEntry& entry = shown_[picked_];
    const std::string link = replayLinkText(entry.replay());
    // The stage name is put in by plain text replacement rather than as a printf format, so
    // percent signs in either text do no harm.
    const std::string text = replaceFirst(Utility::getLocalizedString("REPLAY_SHARE_TEXT"), "%s", entry.stageName());
    engine::logLine("sharing the replay %s", link.c_str());
    NativeCodeLauncher::openTweetDialogWithImage(text + "\n" + link + "\n#POMU_PLUS", "", 1);
}
