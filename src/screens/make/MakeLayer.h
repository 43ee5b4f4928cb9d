#pragma once
// The menu's MAKE page: a big button that opens the stage editor on a new
// stage, and "My stages", the stages this save's player has published, five
// rows at a time, each with its id, its plays and clears, and three buttons:
// share (the id and its links through the host's share), edit (its document
// in the editor, to publish a new version) and delete (after the player says
// so in the alert). The list is asked of the service whenever the page comes
// on screen; without an answer the page says so in the game's alert.

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include <json/value.h>

#include "overlays/MenuPage.h"

class MakeLayer : public MenuPage {
public:
    /// Tag of the page in the menu.
    static constexpr int kTag = 2004;
    /// Rows of the list on screen at once.
    static constexpr size_t kRows = 5;
    /// The three buttons of a row.
    enum class RowButton { Share, Edit, Delete };

    /// A new page, built; nothing is asked of the service yet.
    static std::shared_ptr<MakeLayer> create();

    /// Asks the service for the player's stages.
    void pageShown() override;
    /// The editor on the new stage.
    void newStage();
    /// The next five rows, and the five before.
    void nextRows();
    void previousRows();
    /// Shares stage `id`: its id and links through the host's share.
    void share(const std::string& id);
    /// Opens stage `id`'s document in the editor for a new version (the kept
    /// document, else the service's).
    void edit(const std::string& id);
    /// Asks whether to delete stage `id`; deleteConfirmed deletes it.
    void askToDelete(const std::string& id);
    void deleteConfirmed(const std::string& id);

    /// The replies of the list and of a deletion.
    void listCallbackSuccess(Json::Value reply);
    void listCallbackError(Json::Value reply);

    /// What tests look at: every id of the list (newest first), those on
    /// screen, a row's button and its counts line ("plays / clears").
    const std::vector<std::string>& listedIds() const { return ids_; }
    std::vector<std::string> shownIds() const;
    engine::MenuItem* rowButton(size_t row, RowButton which) const;
    std::string rowCounts(size_t row) const;
    engine::MenuItem* newStageButton() const { return newStage_.get(); }
    engine::MenuItem* nextButton() const { return next_.get(); }
    bool isLoading() const { return loading_; }

protected:
    void build() override;
    void layout() override;

private:
    /// One row's nodes.
    struct Row {
        LocalizedLabelPtr id, counts;
        engine::MenuItemPtr share, edit, remove;
    };
    void request();
    void showRows();
    /// A row's button: the small button narrowed to 116 × 80 with the text of `key`.
    static engine::MenuItemPtr makeRowButton(const char* key, std::function<void()> press);

    bool loading_ = false;
    std::vector<std::string> ids_;
    std::vector<std::pair<int, int>> counts_;  ///< plays and clears of each id
    size_t first_ = 0;                          ///< the list's index of the top row
    std::vector<Row> rows_;
    LocalizedLabelPtr heading_;
    engine::MenuItemPtr newStage_, next_, previous_;
};
