#pragma once
// The menu's PLAYERS' STAGES page: the stage service's stages, newest or most
// played first, in pages of 20 tiles (4 × 5) showing each stage's id, its
// plays and clears, and the cleared look on the stages this save has cleared.
// A tap plays the stage. The page asks the service when it first comes on
// screen; without an answer it says so in the game's alert.

#include <memory>
#include <string>
#include <vector>

#include <json/value.h>

#include "overlays/MenuPage.h"

class PlayersLayer : public MenuPage {
public:
    /// Tag of the page in the menu.
    static constexpr int kTag = 2002;

    /// A new page, built; nothing is asked of the service yet.
    static std::shared_ptr<PlayersLayer> create();

    /// Loads the first page of the list when it has none yet.
    void pageShown() override;
    /// Shows the list in `order` ("new" or "popular") from its first page.
    void showOrder(const std::string& order);
    /// The next page of the list, and the one before.
    void nextPage();
    void previousPage();
    /// Plays stage `id` of the list.
    void openStage(const std::string& id);

    /// The reply of a page request.
    void listCallbackSuccess(Json::Value reply);
    void listCallbackError(Json::Value reply);

    /// What tests look at: the ids shown, in order, and the tile of each.
    const std::vector<std::string>& shownIds() const { return ids_; }
    engine::MenuItem* tile(size_t index) const { return index < tiles_.size() ? tiles_[index].get() : nullptr; }
    const std::string& order() const { return order_; }
    bool isLoading() const { return loading_; }
    engine::MenuItem* nextButton() const { return next_.get(); }

protected:
    void build() override;
    void layout() override;

private:
    void request();
    void showStages(const Json::Value& stages);
    void showOrderButtons();

    std::string order_ = "new";
    /// The cursors of the pages shown so far: the back of it is this page's.
    std::vector<std::string> cursors_;
    std::string nextCursor_;
    bool loading_ = false;
    bool loaded_ = false;
    std::vector<std::string> ids_;
    std::vector<engine::MenuItemPtr> tiles_;
    engine::MenuItemPtr newButton_, popularButton_, next_, previous_;
};
