/*
 * Fills the page in rounds of requests. reload() asks for the day's stage, its success asks for
 * two rankings, and the replies store what came and redraw. pending_ counts the requests still out
 * and bars a second round meanwhile, so replies of two rounds do not mix. The show functions draw
 * from the stored state, which is why paging and switching days change firstRow_ or yesterday_
 * first and then call showRanking(). build() has to come before them, because they write to its
 * labels and buttons.
 */
#include "screens/daily/DailyLayer.h"

#include <cstdio>

#include "engine/base/Clock.h"
#include "layout/FieldLayout.h"
#include "navigation/Navigation.h"
#include "text/Utility.h"

namespace {

const char* const kSmallButton = "common/alert_btn_small.png";
/// The table: rows 44 field units apart from just above the field's centre.
constexpr float kRowPitch = 44;
constexpr float kFirstRowY = 20;
constexpr engine::Color4 kOtherRow{255, 255, 255, 255};
/// The widest a name may stand, in field units, before the time beside it.
constexpr float kNameWidth = 330;
/// The scale labels are drawn at (twice their size, halved).
constexpr float kLabelScale = 0.5f;

/// The text of `key` with its "%s" replaced by `value`.
std::string filled(const std::string& key, const std::string& value) {
    std::string text = Utility::getLocalizedString(key);
    // Only the first "%s" is replaced; a text without one comes back unchanged.
    if (const size_t at = text.find("%s"); at != std::string::npos) text.replace(at, 2, value);
    return text;
}

/// A clear's time as a player reads it: the frames at 60 a second.
std::string timeText(int frames) {
    // 90 frames read "1.50 s".
    char text[24];
    std::snprintf(text, sizeof text, "%.2f s", frames / 60.0);
    return text;
}

long long nowSeconds() { return engine::currentClock().wallSecondsWhole(); }

}  // namespace

std::shared_ptr<DailyLayer> DailyLayer::create() {
    auto page = std::make_shared<DailyLayer>();
    page->initialize("DAILY");
    // The raw pointer keeps the callback from holding a reference to the page itself.
    page->schedule("dailyClock", [raw = page.get()](float dt) { raw->tick(dt); }, 1.0f);
    return page;
}

void DailyLayer::build() {
    day_ = plainLabel("", 30);
    countdown_ = LocalizedLabel::createWithString("", 28);
    run_ = LocalizedLabel::createWithString("", 26);
    place_ = LocalizedLabel::createWithString("", 28);
    heading_ = LocalizedLabel::createWithString("", 26);
    for (const LocalizedLabelPtr& label : {day_, countdown_, run_, place_, heading_}) {
        label->setTextColor(field::kTextGreen);
        label->setDimensions(1160, 0);
        label->setAlignment(engine::TextAlign::Center);
        addChild(label, 10);
    }
    for (int i = 0; i < kRowsShown; ++i) {
        Row row{LocalizedLabel::createWithString("", 26), LocalizedLabel::createWithString("", 26),
                LocalizedLabel::createWithString("", 26)};
        // Places and times hang from their right edge so their digits line up; names grow
        // rightwards from their left edge.
        row.place->setAnchorPoint({1, 0.5f});
        row.name->setAnchorPoint({0, 0.5f});
        row.time->setAnchorPoint({1, 0.5f});
        for (const LocalizedLabelPtr& label : {row.place, row.name, row.time}) addChild(label, 10);
        rows_.push_back(row);
    }
    play_ = textButton("common/alert_btn_big.png", LocalizedLabel::create("PLAY", 36), [this] { play(); });
    todayButton_ =
        textButton(kSmallButton, LocalizedLabel::create("DAILY_TODAY", 28), [this] { showYesterday(false); });
    yesterdayButton_ =
        textButton(kSmallButton, LocalizedLabel::create("DAILY_YESTERDAY", 28), [this] { showYesterday(true); });
    previous_ = textButton(kSmallButton, plainLabel("<", 40), [this] { previousRows(); });
    next_ = textButton(kSmallButton, plainLabel(">", 40), [this] { nextRows(); });
    buttons_->addChild(play_);
    for (const engine::MenuItemPtr& item : {todayButton_, yesterdayButton_, previous_, next_}) {
        item->setScale(0.8f, 1);  // 208 × 80: a thumb's height on a phone
        buttons_->addChild(item);
    }
    // Draws the state before any reply: empty rows, and no play button while today_ is unset.
    showRanking();
    showRunState();
    showCountdown();
}

void DailyLayer::layout() {
    // Labels stand in the page's coordinates, menu items about the field's centre.
    const float x = centreX(), y = field::window().height / 2;
    day_->setPosition(x, y + 400);
    countdown_->setPosition(x, y + 355);
    play_->setPosition(0, 275);
    run_->setPosition(x, y + 195);
    todayButton_->setPosition(-110, 120);
    yesterdayButton_->setPosition(110, 120);
    place_->setPosition(x, y + 62);
    heading_->setPosition(x, y + kFirstRowY);
    // A name starts at x - 170 and is at most 330 wide, so it ends by x + 160 and leaves 110 units
    // for the time, which ends at x + 270.
    for (size_t i = 0; i < rows_.size(); ++i) {
        const float rowY = y + kFirstRowY - float(i) * kRowPitch;
        rows_[i].place->setPosition(x - 200, rowY);
        rows_[i].name->setPosition(x - 170, rowY);
        rows_[i].time->setPosition(x + 270, rowY);
    }
    // This is 20 - 10 * 44 - 10 = -430, 54 units below the last row at -376.
    previous_->setPosition(-160, kFirstRowY - kRowsShown * kRowPitch - 10);
    next_->setPosition(160, kFirstRowY - kRowsShown * kRowPitch - 10);
}

void DailyLayer::pageShown() { reload(); }

void DailyLayer::reload() {
    // A call during a round is dropped; resetting the count here would let late replies close the
    // new round's requests.
    if (pending_ > 0) return;
    pending_ = 1;
    // Whole days, so the value changes at 00:00 UTC. It is stored when asking, not on success, so
    // a failed round is not repeated by tick() every second.
    askedOn_ = nowSeconds() / 86400;
    ranking_.reset();
    yesterdayRanking_.reset();
    firstRow_ = 0;
    showRanking();
    setStatus(Utility::getLocalizedString("LOADING"));
    // A reply can arrive after the page is gone; the weak pointer lets it be ignored and does not
    // keep the page alive.
    std::weak_ptr<DailyLayer> weak = std::static_pointer_cast<DailyLayer>(shared_from_this());
    DailyChallenge::fetchToday([weak](std::optional<DailyStage> today, ServiceReply::Kind why) {
        auto page = weak.lock();
        if (!page) return;
        if (today)
            page->dailyCallbackSuccess(std::move(*today));
        else
            page->dailyCallbackError(why);
    });
}

void DailyLayer::dailyCallbackSuccess(DailyStage today) {
    today_ = std::move(today);
    failed_ = false;
    day_->setString(today_->date + "   STAGE " + today_->id);
    // Both rankings are counted before either is asked for, so a reply that comes at once cannot
    // bring the count to 0 early. The count goes from 1 to 3, and the finishRequest() below takes
    // off the stage's own request.
    pending_ += 2;
    std::weak_ptr<DailyLayer> weak = std::static_pointer_cast<DailyLayer>(shared_from_this());
    // The date travels with each request because both replies land in rankingCallback(), in either
    // order.
    for (const std::string& date : {today_->date, DailyChallenge::previousDay(today_->date)})
        DailyChallenge::fetchRanking(date, [weak, date](std::optional<DailyRanking> ranking) {
            if (auto page = weak.lock()) page->rankingCallback(date, std::move(ranking));
        });
    finishRequest();
    showRunState();
}

void DailyLayer::dailyCallbackError(ServiceReply::Kind why) {
    today_.reset();
    day_->setString("");
    // The rankings are asked for only after a success, so no other request of this round is out,
    // and 0 lets the next reload() through.
    pending_ = 0;
    showRunState();
    if (why == ServiceReply::Kind::NotFound)
        setStatus(Utility::getLocalizedString("DAILY_NONE"));
    else
        showError("SERVICE_UNREACHABLE");
}

void DailyLayer::rankingCallback(const std::string& date, std::optional<DailyRanking> ranking) {
    if (!today_) return;
    // failed_ limits a round to one alert when both rankings fail, and keeps finishRequest() from
    // clearing the status.
    if (!ranking && !failed_) {
        failed_ = true;
        showError("SERVICE_UNREACHABLE");
    }
    if (date == today_->date) {
        ranking_ = std::move(ranking);
        // The service has this save's run of the day: later plays are practice here too.
        if (ranking_ && ranking_->mine) DailyChallenge::markRanRanked(date);
    } else {
        yesterdayRanking_ = std::move(ranking);
    }
    finishRequest();
    showRanking();
    // Comes after the mark above, since showRunState() reads it through ranRanked().
    showRunState();
}

void DailyLayer::finishRequest() {
    if (pending_ > 0) --pending_;
    if (pending_ == 0 && !failed_) setStatus("");
}

void DailyLayer::play() {
    if (!today_) return;
    Navigation::toDailyStage(today_->date, today_->id, today_->document);
}

void DailyLayer::showYesterday(bool yesterday) {
    yesterday_ = yesterday;
    firstRow_ = 0;
    showRanking();
}

void DailyLayer::nextRows() {
    const std::optional<DailyRanking>& ranking = shownRanking();
    // With 23 runs the first rows are 0, 10 and 20; with 20 runs it stops at 10, so no empty page
    // is reached.
    if (!ranking || firstRow_ + kRowsShown >= ranking->runs.size()) return;
    firstRow_ += kRowsShown;
    showRanking();
}

void DailyLayer::previousRows() {
    if (firstRow_ == 0) return;
    // firstRow_ is unsigned, so taking off more than it holds would wrap to a huge index.
    firstRow_ -= std::min<size_t>(firstRow_, kRowsShown);
    showRanking();
}

const std::optional<DailyRanking>& DailyLayer::shownRanking() const {
    return yesterday_ ? yesterdayRanking_ : ranking_;
}

void DailyLayer::showRanking() {
    todayButton_->setOpacity(yesterday_ ? 120 : 255);
    yesterdayButton_->setOpacity(yesterday_ ? 255 : 120);
    const std::optional<DailyRanking>& ranking = shownRanking();
    // Stays empty when the ranking is absent or has no run of this save; the colour test below
    // then matches no row.
    const std::string me = ranking && ranking->mine ? ranking->mine->playerId : "";
    for (size_t i = 0; i < rows_.size(); ++i) {
        const size_t at = firstRow_ + i;
        // Rows past the end get null and are blanked, which also clears what an earlier ranking
        // left there.
        const DailyRun* run = ranking && at < ranking->runs.size() ? &ranking->runs[at] : nullptr;
        rows_[i].place->setString(run ? std::to_string(*run->place) : "");
        rows_[i].name->setString(run ? (run->name.empty() ? Utility::getLocalizedString("DAILY_NO_NAME") : run->name)
                                     : "");
        // A long name (up to 20 characters, any script) is drawn narrower rather than over the time.
        const float wide = rows_[i].name->contentSize().width * kLabelScale;
        // The width is measured after the new text is set. At 880 it is 440 when halved, so the
        // scale becomes 0.5 * 330 / 440 = 0.375 and the name is exactly 330 wide.
        rows_[i].name->setScale(wide > kNameWidth ? kLabelScale * kNameWidth / wide : kLabelScale);
        rows_[i].time->setString(run ? timeText(run->frames) : "");
        const engine::Color4 colour = run && !me.empty() && run->playerId == me ? field::kTextGreen : kOtherRow;
        for (const LocalizedLabelPtr& label : {rows_[i].place, rows_[i].name, rows_[i].time})
            label->setTextColor(colour);
    }
    // Shares the first row's position, which is free because this text appears only when there are
    // no runs. A ranking that did not come leaves it blank.
    heading_->setString(ranking && ranking->runs.empty() ? Utility::getLocalizedString("DAILY_NO_CLEARS") : "");
    previous_->setVisible(firstRow_ > 0);
    next_->setVisible(ranking && firstRow_ + kRowsShown < ranking->runs.size());
}

void DailyLayer::showRunState() {
    play_->setVisible(today_.has_value());
    play_->setEnabled(today_.has_value());
    if (!today_) {
        run_->setString("");
        place_->setString("");
        return;
    }
    // Taken from the day's own ranking even while the table shows the day before.
    const std::optional<DailyRun> mine = ranking_ ? ranking_->mine : std::nullopt;
    if (mine && mine->place)
        place_->setString(
            filled("DAILY_YOUR_PLACE", std::to_string(*mine->place) + "  (" + timeText(mine->frames) + ")"));
    else
        place_->setString("");
    // The order matters. Without a ranked run yet, the next play is the first run. After one, a
    // place means practice, and so does a missing ranking, which cannot tell. Only a ranking that
    // came without a place for this save says not ranked.
    if (!DailyChallenge::ranRanked(today_->date))
        run_->setString(Utility::getLocalizedString("DAILY_FIRST_RUN"));
    else if ((mine && mine->place) || !ranking_)
        run_->setString(Utility::getLocalizedString("DAILY_PRACTICE"));
    else
        run_->setString(Utility::getLocalizedString("DAILY_NOT_RANKED"));
}

void DailyLayer::showCountdown() {
    countdown_->setString(
        filled("DAILY_NEXT_IN", DailyChallenge::clockText(DailyChallenge::secondsToNextDay(nowSeconds()))));
}

// An askedOn_ of 0 means the page has not asked yet, so the clock does not start the first round.
// reload() stores the new day, so a turn of the day asks once.
void DailyLayer::tick(float) {
    showCountdown();
    // The day turned since the page asked: the new day's stage, when the page is on screen.
    if (isShownPage() && pending_ == 0 && askedOn_ != 0 && nowSeconds() / 86400 != askedOn_) reload();
}

std::vector<std::string> DailyLayer::shownRows() const {
    std::vector<std::string> out;
    // An empty place marks a row without a run.
    for (const Row& row : rows_)
        if (!row.place->string().empty())
            out.push_back(row.place->string() + " " + row.name->string() + " " + row.time->string());
    return out;
}

engine::Color4 DailyLayer::rowColour(size_t index) const {
    // The name stands for the whole row, since showRanking() gives its three labels one colour.
    return index < rows_.size() ? rows_[index].name->textColor() : engine::Color4{};
}

const std::string& DailyLayer::dayText() const { return day_->string(); }
const std::string& DailyLayer::countdownText() const { return countdown_->string(); }
const std::string& DailyLayer::runText() const { return run_->string(); }
const std::string& DailyLayer::placeText() const { return place_->string(); }
