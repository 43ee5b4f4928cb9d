/*
 * Shows the player's own stages with their play and clear counts, and starts making, sharing,
 * editing or deleting one. pageShown asks the service for the list, listCallbackSuccess stores it
 * in ids_ and counts_, and showRows builds fresh labels and buttons for the part starting at
 * first_. The two lists are filled together and share their indexes. loading_ marks a list request
 * or a deletion under way and keeps pageShown from asking again meanwhile. Replies to edit and
 * delete may arrive after the page has gone, so their callbacks hold it weakly.
 */
#include "screens/make/MakeLayer.h"

#include <algorithm>

#include "layout/FieldLayout.h"
#include "navigation/Navigation.h"
#include "overlays/TarviAlert.h"
#include "overlays/TarviLoading.h"
#include "services/HttpManager.h"
#include "services/MyStages.h"
#include "services/NativeCodeLauncher.h"
#include "services/PlayerStages.h"
#include "services/Trace.h"
#include "text/StageId.h"
#include "text/Utility.h"

namespace {

const char* const kSmall = "common/alert_btn_small.png";
/// A row's buttons: the small button's 260 units narrowed to 116, 80 high.
constexpr float kRowButtonScale = 116.0f / 260;
/// Rows 100 field units apart, the first below the heading.
constexpr float kRowPitch = 100, kFirstRow = 568 - 390;

}  // namespace

// The picture shrinks to 116 / 260, about 0.446, in width only. A caption of scale 1 is therefore
// set to about 2.24, and the two multiply back to 1. The division has to follow textButton, so
// that it starts from the scale the label has by then.
engine::MenuItemPtr MakeLayer::makeRowButton(const char* key, std::function<void()> press) {
    auto label = LocalizedLabel::create(key, 24);
    label->setTextColor(field::kTextGreen);
    auto button = textButton(kSmall, label, std::move(press));
    // The caption keeps its own proportions on the narrowed picture.
    label->setScale(label->scaleX() / kRowButtonScale, label->scaleY());
    button->setScale(kRowButtonScale, 1);
    return button;
}

std::shared_ptr<MakeLayer> MakeLayer::create() {
    auto page = std::make_shared<MakeLayer>();
    page->initialize("MAKE");
    return page;
}

// No rows are made here; they come with the first list. The arrows stay hidden until showRows
// knows whether there is anything to turn to.
void MakeLayer::build() {
    auto caption = LocalizedLabel::create("NEW_STAGE", 40);
    caption->setTextColor(field::kTextGreen);
    // 520 × 80, the page's one big button.
    newStage_ = textButton("common/alert_btn_big.png", caption, [this] { newStage(); });
    buttons_->addChild(newStage_);
    heading_ = LocalizedLabel::create("MY_STAGES", 34);
    heading_->setTextColor(field::kTextGreen);
    addChild(heading_, 10);
    previous_ = textButton(kSmall, plainLabel("<", 40), [this] { previousRows(); });
    next_ = textButton(kSmall, plainLabel(">", 40), [this] { nextRows(); });
    for (const engine::MenuItemPtr& item : {previous_, next_}) {
        item->setScale(0.8f, 1);
        item->setVisible(false);
        buttons_->addChild(item);
    }
}

// Runs again after each rebuild of the rows, since new labels and buttons have no place yet, and
// works with no rows at all. The three buttons of a row are 124 apart and 116 wide, which leaves
// gaps of 8.
void MakeLayer::layout() {
    newStage_->setPosition(0, 568 - 210);
    heading_->setPosition(centreX(), field::window().height / 2 + 568 - 310);
    for (size_t i = 0; i < rows_.size(); ++i) {
        const float y = kFirstRow - float(i) * kRowPitch;
        // In the page's own coordinates for the labels, about the field's centre for the buttons.
        rows_[i].id->setPosition(centreX() - 182, field::window().height / 2 + y + 14);
        rows_[i].counts->setPosition(centreX() - 182, field::window().height / 2 + y - 24);
        rows_[i].share->setPosition(14, y);
        rows_[i].edit->setPosition(138, y);
        rows_[i].remove->setPosition(262, y);
    }
    const float below = kFirstRow - float(kRows) * kRowPitch + 10;
    previous_->setPosition(-160, below);
    next_->setPosition(160, below);
}

void MakeLayer::pageShown() {
    if (!loading_) request();
}

void MakeLayer::request() {
    loading_ = true;
    // The loading text appears only while no stages are known; on a later request the old rows
    // stay on screen until the reply.
    if (ids_.empty()) setStatus(Utility::getLocalizedString("LOADING"));
    // Sharing itself requires the page to be owned by a shared pointer, as create makes it.
    MyStages::list(onStageList(std::static_pointer_cast<MakeLayer>(shared_from_this())));
}

// Replaces the whole list instead of merging into it. A reply object without "stages" gives an
// empty list, as looping over a null value does nothing.
void MakeLayer::listCallbackSuccess(Json::Value reply) {
    loading_ = false;
    ids_.clear();
    counts_.clear();
    for (const Json::Value& stage : reply["stages"]) {
        const std::optional<std::string> id =
            stage.isObject() && stage["id"].isString() ? readStageId(stage["id"].asString()) : std::nullopt;
        if (!id) continue;  // a stage without a sound id can be neither shown nor reached
        ids_.push_back(*id);
        // A missing count becomes 0 and a negative one is raised to 0. The pair is added right
        // after its id, which keeps both lists in step.
        counts_.emplace_back(std::max(0, HttpManager::intMember(stage, "plays", 0)),
                             std::max(0, HttpManager::intMember(stage, "clears", 0)));
    }
    // The list may have become shorter, for example after deleting the only stage on the last
    // page; the view then goes back to the first page.
    if (first_ >= ids_.size()) first_ = 0;
    setStatus(ids_.empty() ? Utility::getLocalizedString("NO_MY_STAGES") : "");
    showRows();
    Json::Value event;
    event["event"] = "mystages";
    event["count"] = Json::UInt64(ids_.size());
    // The member "stages" comes into being with the first append, so an empty list is traced with
    // a count of 0 and no such member.
    for (size_t i = 0; i < ids_.size(); ++i) {
        Json::Value stage;
        stage["id"] = ids_[i];
        stage["plays"] = counts_[i].first;
        stage["clears"] = counts_[i].second;
        event["stages"].append(stage);
    }
    trace::emit(event);
}

// The stages already known and their rows are kept. Clearing loading_ lets the next showing of the
// page ask again.
void MakeLayer::listCallbackError(Json::Value) {
    loading_ = false;
    showError("SERVICE_UNREACHABLE");
}

// Old labels belong to the page and old buttons to the menu, so each is removed from its own
// parent before the row is dropped. Without that they would stay on screen under the new ones.
void MakeLayer::showRows() {
    for (const Row& row : rows_) {
        removeChild(row.id);
        removeChild(row.counts);
        for (const engine::MenuItemPtr& button : {row.share, row.edit, row.remove}) buttons_->removeChild(button);
    }
    rows_.clear();
    for (size_t i = first_; i < ids_.size() && i < first_ + kRows; ++i) {
        // The handlers get their own copy of the id, as ids_ is cleared and refilled by every list
        // reply.
        const std::string id = ids_[i];
        Row row;
        // A space after the fourth character makes the id easier to read: ABCDEFGH is shown as
        // ABCD EFGH.
        row.id = plainLabel(id.substr(0, 4) + " " + id.substr(4), 34);
        row.id->setTextColor(field::kTextGreen);
        row.counts = LocalizedLabel::createWithString(
            Utility::getLocalizedString("PLAYS") + " " + std::to_string(counts_[i].first) + "  " +
                Utility::getLocalizedString("CLEARS") + " " + std::to_string(counts_[i].second),
            22);
        row.counts->setTextColor(field::kTextGreen);
        row.share = makeRowButton("SHARE", [this, id] { share(id); });
        row.edit = makeRowButton("EDIT", [this, id] { edit(id); });
        row.remove = makeRowButton("DELETE", [this, id] { askToDelete(id); });
        addChild(row.id, 10);
        addChild(row.counts, 10);
        for (const engine::MenuItemPtr& button : {row.share, row.edit, row.remove}) buttons_->addChild(button);
        rows_.push_back(std::move(row));
    }
    previous_->setVisible(first_ > 0);
    next_->setVisible(first_ + kRows < ids_.size());
    layout();
}

// Both ends are held within the list, so a first_ past its end gives an empty result instead of an
// invalid range.
std::vector<std::string> MakeLayer::shownIds() const {
    const size_t end = std::min(ids_.size(), first_ + kRows);
    return {ids_.begin() + long(std::min(first_, end)), ids_.begin() + long(end)};
}

// The row is counted from the top of the screen, not from the start of the list; a row that is not
// shown gives null.
engine::MenuItem* MakeLayer::rowButton(size_t row, RowButton which) const {
    if (row >= rows_.size()) return nullptr;
    const Row& r = rows_[row];
    return (which == RowButton::Share ? r.share : which == RowButton::Edit ? r.edit : r.remove).get();
}

std::string MakeLayer::rowCounts(size_t row) const {
    return row < first_ + rows_.size() && first_ + row < counts_.size()
               ? std::to_string(counts_[first_ + row].first) + " / " + std::to_string(counts_[first_ + row].second)
               : "";
}

void MakeLayer::nextRows() {
    // Stays put when the rows on screen already reach the end of the list, so first_ does not move
    // past the last stage.
    if (first_ + kRows >= ids_.size()) return;
    first_ += kRows;
    showRows();
}

void MakeLayer::previousRows() {
    if (first_ == 0) return;
    // The step is capped at first_, as an unsigned index would wrap below zero.
    first_ -= std::min(first_, kRows);
    showRows();
}

// Passes neither an id nor a document, unlike edit, which hands over both.
void MakeLayer::newStage() { Navigation::toMadeStage("", ""); }

void MakeLayer::share(const std::string& id) {
    NativeCodeLauncher::openTweetDialogWithImage(MyStages::shareText(id), "", 1);
}

// The document is fetched before leaving the page, so a failure can be reported here and the list
// stays in view.
void MakeLayer::edit(const std::string& id) {
    TarviLoading::getInstance()->showLoadingWithCallback(this, nullptr);
    std::weak_ptr<MakeLayer> weak = std::static_pointer_cast<MakeLayer>(shared_from_this());
    PlayerStages::open(id, [weak, id](PlayerStages::Opened opened) {
        // The loading overlay is taken down before the page is looked up; after the early return
        // below it would otherwise stay on screen.
        TarviLoading::getInstance()->removeLoading();
        auto page = weak.lock();
        if (!page) return;
        if (opened.document)
            Navigation::toMadeStage(id, *opened.document);
        else
            page->showError(opened.why == ServiceReply::Kind::NotFound ? "STAGE_NOT_FOUND" : "SERVICE_UNREACHABLE");
    });
}

void MakeLayer::askToDelete(const std::string& id) {
    auto alert = TarviAlert::getInstance();
    alert->showAlert(this);
    alert->setTitle(Utility::getLocalizedString("DELETE"));
    alert->setText(Utility::getLocalizedString("DELETE_CONFIRM") + "\n" + id, Utility::getLocalizedString("NO"),
                   Utility::getLocalizedString("DELETE"));
    std::weak_ptr<MakeLayer> weak = std::static_pointer_cast<MakeLayer>(shared_from_this());
    // The alert answers later, so the callback carries the id and finds the page again. Any tag
    // but the left one leaves the stage alone.
    alert->setCallback([weak, id](int tag) {
        if (auto page = weak.lock(); page && tag == TarviAlert::kLeftTag) page->deleteConfirmed(id);
    });
}

// The row is not removed here. It goes when the list requested after the reply arrives, so the
// screen follows what the service reports.
void MakeLayer::deleteConfirmed(const std::string& id) {
    TarviLoading::getInstance()->showLoadingWithCallback(this, nullptr);
    // Set for the time of the deletion, so that showing the page again does not fetch a list that
    // may still hold the stage.
    loading_ = true;
    std::weak_ptr<MakeLayer> weak = std::static_pointer_cast<MakeLayer>(shared_from_this());
    MyStages::remove(id, [weak, id](ServiceReply reply) {
        TarviLoading::getInstance()->removeLoading();
        auto page = weak.lock();
        if (!page) return;
        // Cleared before the outcome is looked at, so a refused or failed deletion does not block
        // later requests; request sets it again for the new list.
        page->loading_ = false;
        Json::Value event;
        event["event"] = "delete";
        event["id"] = id;
        event["status"] = Json::Int64(reply.status);
        trace::emit(event);
        // Gone now, or gone already: the list is asked again either way.
        if (reply.ok() || reply.kind == ServiceReply::Kind::NotFound) page->request();
        else page->showError(reply.kind == ServiceReply::Kind::Refused ? "DELETE_REFUSED" : "SERVICE_UNREACHABLE");
    });
}
