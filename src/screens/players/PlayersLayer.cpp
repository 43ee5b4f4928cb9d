/*
 * Shows the players' published stages as a grid of tiles, one service page at a time, and opens
 * the stage whose tile is pressed. Showing the page, choosing an order or pressing an arrow leads
 * to request(), and the reply ends in one of the two list callbacks; a good one rebuilds the tiles
 * through showStages. While loading_ is set, none of these starts a second request. cursors_ works
 * as a stack: its top is the cursor of the page asked for, and an empty stack means the first
 * page.
 */
#include "screens/players/PlayersLayer.h"

#include <algorithm>
#include <cmath>

#include "layout/FieldLayout.h"
#include "navigation/Navigation.h"
#include "services/HttpManager.h"
#include "services/PlayerStages.h"
#include "services/StageService.h"
#include "text/StageId.h"
#include "text/Utility.h"

namespace {

const char* const kTileOpen = "stage/stagebg_off.png";
const char* const kTileCleared = "stage/stagebg.png";
/// The grid of a page: 4 columns × 5 rows of tiles 140 field units apart.
constexpr int kColumns = 4;
constexpr float kPitch = 140;
// A tile 110 units wide is drawn 128 wide, which leaves 12 units between neighbours at a pitch of
// 140.
constexpr float kTileScale = 128.0f / 110;
/// The tag of a tile's counts line.
constexpr int kCountsTag = 2;

/// A count of a reply, never below 0.
int countOf(const Json::Value& stage, const char* key) { return std::max(0, HttpManager::intMember(stage, key, 0)); }

}  // namespace

std::shared_ptr<PlayersLayer> PlayersLayer::create() {
    auto page = std::make_shared<PlayersLayer>();
    page->initialize("PLAYERS_STAGES", "TAB_PLAYERS");
    return page;
}

void PlayersLayer::build() {
    const char* small = "common/alert_btn_small.png";
    newButton_ = textButton(small, LocalizedLabel::create("ORDER_NEW", 30), [this] { showOrder("new"); });
    popularButton_ = textButton(small, LocalizedLabel::create("ORDER_POPULAR", 30), [this] { showOrder("popular"); });
    previous_ = textButton(small, plainLabel("<", 40), [this] { previousPage(); });
    next_ = textButton(small, plainLabel(">", 40), [this] { nextPage(); });
    for (const engine::MenuItemPtr& item : {newButton_, popularButton_, previous_, next_}) {
        item->setScale(0.8f, 1);  // 208 × 80: a thumb's height on a phone
        buttons_->addChild(item);
    }
    // Both arrows stay hidden until a reply tells whether there is a page on that side.
    previous_->setVisible(false);
    next_->setVisible(false);
    showOrderButtons();
}

void PlayersLayer::layout() {
    newButton_->setPosition(-110, 568 - 180);
    popularButton_->setPosition(110, 568 - 180);
    for (size_t i = 0; i < tiles_.size(); ++i) {
        // Tiles fill row by row: index 6 gives column 2, row 1, so x = (2 - 1.5) * 140 = 70 and y
        // = 268 - 140 = 128.
        const int column = int(i) % kColumns, row = int(i) / kColumns;
        tiles_[i]->setPosition((column - (kColumns - 1) / 2.0f) * kPitch, 568 - 300 - row * kPitch);
    }
    previous_->setPosition(-160, 568 - 300 - 5 * kPitch + 20);
    next_->setPosition(160, 568 - 300 - 5 * kPitch + 20);
}

void PlayersLayer::showOrderButtons() {
    newButton_->setOpacity(order_ == "new" ? 255 : 120);
    popularButton_->setOpacity(order_ == "popular" ? 255 : 120);
}

void PlayersLayer::pageShown() {
    // Once a list has arrived, coming back to the page keeps it; until then each showing asks
    // again.
    if (!loaded_ && !loading_) request();
}

void PlayersLayer::showOrder(const std::string& order) {
    if (loading_) return;
    // Anything other than "popular" counts as "new". The cursors belong to the old order's list,
    // so they are dropped and the new one starts at its first page.
    order_ = order == "popular" ? "popular" : "new";
    cursors_.clear();
    showOrderButtons();
    request();
}

void PlayersLayer::nextPage() {
    if (loading_ || nextCursor_.empty()) return;
    cursors_.push_back(nextCursor_);
    request();
}

void PlayersLayer::previousPage() {
    if (loading_ || cursors_.empty()) return;
    // The top cursor is that of the page on screen; without it the one below, or the first page,
    // is asked for.
    cursors_.pop_back();
    request();
}

void PlayersLayer::request() {
    loading_ = true;
    setStatus(Utility::getLocalizedString("LOADING"));
    StageService::listStages(order_, cursors_.empty() ? "" : cursors_.back(),
                             onStageList(std::static_pointer_cast<PlayersLayer>(shared_from_this())));
}

void PlayersLayer::listCallbackSuccess(Json::Value reply) {
    loading_ = false;
    loaded_ = true;
    const Json::Value& next = reply["next"];
    // Must be set before showStages, which reads it to show or hide the next arrow. A missing or
    // non-string value means this is the last page.
    nextCursor_ = next.isString() ? next.asString() : "";
    showStages(reply["stages"]);
    setStatus(ids_.empty() ? Utility::getLocalizedString("NO_PLAYER_STAGES") : "");
    // The service answers again: plays made while it did not go to it now.
    PlayerStages::sendWaitingPlays();
}

void PlayersLayer::listCallbackError(Json::Value) {
    loading_ = false;
    // The tiles already on screen stay, and loaded_ keeps its value.
    showError("SERVICE_UNREACHABLE");
}

void PlayersLayer::showStages(const Json::Value& stages) {
    for (const engine::MenuItemPtr& tile : tiles_) buttons_->removeChild(tile);
    tiles_.clear();
    ids_.clear();
    for (const Json::Value& stage : stages) {
        // Only accepted stages count towards the limit, as skipped ones add no id.
        if (ids_.size() >= size_t(StageService::kPageSize)) break;
        const std::optional<std::string> id =
            stage.isObject() && stage["id"].isString() ? readStageId(stage["id"].asString()) : std::nullopt;
        if (!id) continue;  // a stage without a sound id cannot be opened
        // Read once per tile, so a stage cleared later changes its picture only when the list is
        // built again.
        const bool cleared = PlayerStages::isCleared(*id);
        // The id in two groups of four, as it is read out.
        auto tile = textButton(cleared ? kTileCleared : kTileOpen, plainLabel(id->substr(0, 4) + "\n" + id->substr(4), 21),
                               [this, id = *id] { openStage(id); });
        // In the tile's own units, before its scale: 55 is the middle of 110, and the id sits high
        // to leave room for the counts line at 20.
        buttonLabel(*tile)->setPosition(55, 64);
        auto counts = plainLabel(std::to_string(countOf(stage, "plays")) + " / " +
                                     std::to_string(countOf(stage, "clears")), 19);
        counts->setTextColor(field::kTextGreen);
        counts->setPosition(55, 20);
        tile->addChild(counts, 5, kCountsTag);
        tile->setScale(kTileScale);
        buttons_->addChild(tile);
        tiles_.push_back(tile);
        ids_.push_back(*id);
    }
    previous_->setVisible(!cursors_.empty());
    next_->setVisible(!nextCursor_.empty());
    // New tiles have no place until layout() sets it from their index.
    layout();
}

void PlayersLayer::openStage(const std::string& id) {
    // The callback may run after the page is gone; a weak pointer neither keeps the page alive nor
    // dangles, and the message is then dropped.
    std::weak_ptr<PlayersLayer> weak = std::static_pointer_cast<PlayersLayer>(shared_from_this());
    Navigation::openPlayerStage(id, this, [weak](const std::string& messageKey) {
        if (auto page = weak.lock()) page->showError(messageKey);
    });
}
