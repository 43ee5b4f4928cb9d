#pragma once
// The menu's HISTORY page: the attempts the player has made, newest first,
// seven to a page, each with its stage, how it ended, how long it ran and
// when. A filter steps through the stages played ("ALL STAGES" first). A tap
// on an attempt picks it; "WATCH AGAIN" plays it again on the game screen
// from the same start to the same end, and "SHARE" hands its replay link to
// the host's share. The arrows and Enter reach every button (and a gamepad
// through its keys).

#include <memory>
#include <string>
#include <vector>

#include "overlays/MenuPage.h"
#include "services/PlayHistory.h"

class HistoryLayer : public MenuPage {
public:
    /// Tag of the page in the menu.
    static constexpr int kTag = 2006;
    /// Attempts shown at once.
    static constexpr size_t kRowsPerPage = 7;

    /// A new page, built from the history as it is now.
    static std::shared_ptr<HistoryLayer> create();

    /// Reads the history again (it grows while the menu is away).
    void pageShown() override;
    /// Shows only the attempts at stage `name` (HistoryEntry::stageName; ""
    /// for every stage), from the newest.
    void setFilter(const std::string& name);
    /// The next stage of the filter, and the one before ("" is all stages).
    void nextFilter();
    void previousFilter();
    /// Turns the list's page.
    void nextPage();
    void previousPage();
    /// Picks row `row` of the page on screen.
    void pick(size_t row);
    /// Plays the picked attempt again.
    void watchAgain();
    /// Shares the picked attempt's replay link.
    void share();

    /// What tests look at: the attempts the filter lets through (newest
    /// first), the picked one's index among them, the filter, the rows on
    /// screen and the buttons.
    const std::vector<HistoryEntry>& shown() const { return shown_; }
    size_t picked() const { return picked_; }
    const std::string& filter() const { return filter_; }
    size_t firstRow() const { return first_; }
    engine::MenuItem* row(size_t i) const { return i < rows_.size() ? rows_[i].get() : nullptr; }
    engine::MenuItem* watchButton() const { return watch_.get(); }
    engine::MenuItem* shareButton() const { return share_.get(); }
    /// The text of a row for `entry`: stage, end, seconds, date.
    static std::string rowText(const HistoryEntry& entry);

protected:
    void build() override;
    void layout() override;

private:
    /// Widens `button` by `scaleX`, its label keeping its shape.
    static void widen(engine::MenuItem& button, float scaleX);
    void reload();
    /// Moves the filter `direction` (1 or -1) stages along the ring "" (all), then stageNames().
    void stepFilter(int direction);
    void showRows();
    /// The stage names of the history, newest played first.
    std::vector<std::string> stageNames() const;

    std::vector<HistoryEntry> all_;    // newest first
    std::vector<HistoryEntry> shown_;  // all_ through the filter
    std::string filter_;
    size_t first_ = 0;   // the index in shown_ of the first row on screen
    size_t picked_ = 0;  // the index in shown_ of the picked attempt
    LocalizedLabelPtr filterLabel_, pageLabel_;
    std::vector<engine::MenuItemPtr> rows_;
    engine::MenuItemPtr filterPrevious_, filterNext_, previous_, next_, watch_, share_;
};
