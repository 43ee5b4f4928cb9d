#pragma once
// The menu's DAILY page: the stage service's stage of the day with a
// countdown to the next one at 00:00 UTC, a play button, what the next play
// counts as (the day's first attempt is its ranked run, later ones are
// practice), this save's place, and the ranking of the day or the final one
// of the day before, ten runs at a time of the first 100. The page asks the
// service each time it comes on screen and when the day turns; without an
// answer it says so in the game's alert.

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "overlays/MenuPage.h"
#include "services/DailyChallenge.h"

class DailyLayer : public MenuPage {
public:
    /// Tag of the page in the menu.
    static constexpr int kTag = 2005;
    /// Runs of the ranking shown at a time.
    static constexpr int kRowsShown = 10;

    /// A new page, built; nothing is asked of the service yet.
    static std::shared_ptr<DailyLayer> create();

    /// Asks for the day's stage and rankings again.
    void pageShown() override;
    /// Asks the service for the day's stage, then for both rankings.
    void reload();
    /// Plays the day's stage.
    void play();
    /// Shows the ranking of the day (false) or of the day before (true) from its first run.
    void showYesterday(bool yesterday);
    /// The next ten runs of the ranking shown, and the ten before.
    void nextRows();
    void previousRows();
    /// Once a second: the countdown, and a new day's stage when the day turns.
    void tick(float dt);

    /// The replies.
    void dailyCallbackSuccess(DailyStage today);
    void dailyCallbackError(ServiceReply::Kind why);
    void rankingCallback(const std::string& date, std::optional<DailyRanking> ranking);

    /// What tests look at.
    bool isLoading() const { return pending_ > 0; }
    const std::optional<DailyStage>& today() const { return today_; }
    /// The rows shown: place, name and time of each.
    std::vector<std::string> shownRows() const;
    /// The colour of row `index` shown (this save's run is green).
    engine::Color4 rowColour(size_t index) const;
    const std::string& dayText() const;
    const std::string& countdownText() const;
    const std::string& runText() const;
    const std::string& placeText() const;
    bool showsYesterday() const { return yesterday_; }
    engine::MenuItem* playButton() const { return play_.get(); }
    engine::MenuItem* todayButton() const { return todayButton_.get(); }
    engine::MenuItem* yesterdayButton() const { return yesterdayButton_.get(); }
    engine::MenuItem* nextButton() const { return next_.get(); }

protected:
    void build() override;
    void layout() override;

private:
    /// The ranking on screen (of the day or of the day before), if it came.
    const std::optional<DailyRanking>& shownRanking() const;
    void showRanking();
    void showRunState();
    void showCountdown();
    void finishRequest();

    int pending_ = 0;  ///< requests on their way
    bool failed_ = false;
    std::optional<DailyStage> today_;
    std::optional<DailyRanking> ranking_, yesterdayRanking_;
    bool yesterday_ = false;
    size_t firstRow_ = 0;
    /// The UTC day number (of the device's clock) the page last asked on.
    long long askedOn_ = 0;

    LocalizedLabelPtr day_, countdown_, run_, place_, heading_;
    struct Row {
        LocalizedLabelPtr place, name, time;
    };
    std::vector<Row> rows_;
    engine::MenuItemPtr play_, todayButton_, yesterdayButton_, previous_, next_;
};
