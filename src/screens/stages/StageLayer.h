#pragma once
// The stage grid: the main menu's page from which every stage is started. A
// vertically scrolling grid of numbered tiles, five per row, with a mark on
// every cleared stage; rows open as stages are cleared. When the built-in
// stages are nearly done (and the sibling game is installed) it asks the
// server how many additional stages there are and shows those too.
//
// The code is split by concern: StageLayer.cpp (set-up, the header, the
// server request, the review prompt, the buttons), StageGrid.cpp (open rows,
// the normal and additional grids, the tiles built for the rows in and next to
// the view as it scrolls) and StageInput.cpp (touches, tile selection, the
// move to the game).

#include <json/value.h>

#include <functional>
#include <map>
#include <memory>
#include <vector>

#include "engine/event/Events.h"
#include "engine/scene/KeyFocus.h"
#include "engine/scene/Layer.h"
#include "engine/scene/Menu.h"
#include "engine/scene/Scene.h"
#include "engine/scene/ScrollView.h"
#include "engine/scene/Sprite.h"

class ButtonFocus;

class StageLayer : public engine::ColorLayer, public engine::ScrollViewDelegate {
public:
    /// Tile pitch in both directions, in field units.
    static constexpr float kPitch = 124;
    /// Vertical finger travel that unlocks scrolling for the current touch.
    static constexpr float kScrollUnlockDistance = 16;
    /// Seconds between the tap on a tile and the scene change.
    static constexpr float kMoveDelay = 0.4f;

    /// A new page (plain colour layer; `initialize` builds it).
    static std::shared_ptr<StageLayer> create();
    StageLayer();
    ~StageLayer() override;

    /// Builds the page: frame, sound button, energy display, title, then the
    /// grid (at once, or when the additional-stage count arrives), and the
    /// one-time review prompt. Call after adding the page to the menu.
    void initialize();
    /// What the page calls when its count request starts and when it ends,
    /// for the menu that holds it (which keeps its loading overlay up until
    /// every page has finished). Set before `initialize`.
    /// Buttons of the menu that the page's keyboard focus reaches too (its tabs).
    void setMenuTargets(std::function<std::vector<engine::FocusTarget>()> targets) {
        menuTargets_ = std::move(targets);
    }
    void setLoadingHooks(std::function<void()> started, std::function<void()> finished);

    /// Number of open rows for the cleared-stage list (at least 1).
    int getMaxY();
    /// The grid of built-in stages (with first-row gating and the sibling promotion).
    void setNormalContents();
    /// The grid of built-in and additional stages with the "OPEN_SUNDAY" cover.
    void setAdditionalContents();
    /// Registers the page's touch listener.
    void setCommonContents();

    /// Reply handlers of GET "%splus/count.json".
    void getAdditionCallbackSuccess(Json::Value reply);
    void getAdditionCallbackError(Json::Value reply);

    /// Selects a tile: shows the frame on it and starts its stage 0.4 s later
    /// (once; later taps only keep the frame shown).
    void touchLevel(engine::Sprite* tile);
    /// Opens the selected stage in a new game scene.
    void moveToGame(float dt);

    /// The sound switch.
    void pushSoundBtn(engine::MenuItem& sender);
    /// The promotion panel's button: the sibling game's store page, then the end.
    void pushAd(engine::MenuItem& sender);
    /// The review prompt's answer: 0 opens the review page.
    void reviewCallback(int index);

    /// What the keyboard focus moves between: the tiles that react to taps,
    /// by number (pressing one is a tap on it; the grid scrolls to show the
    /// focused tile), then the page's buttons.
    std::vector<engine::FocusTarget> focusTargets();

    bool onTouchBegan(engine::Touch& touch);
    void onTouchMoved(engine::Touch& touch);
    void onTouchEnded(engine::Touch& touch);
    /// The mouse wheel scrolls the grid a row a line, wherever the pointer is.
    void onWheel(float lines);
    /// Marks the touch as a scroll and builds the rows that came into reach.
    void scrollViewDidScroll(engine::ScrollView& view) override;
    void scrollViewDidZoom(engine::ScrollView& view) override;
    /// A resized window: the page takes the field's new scale, its frame
    /// moves to the window's edges and the grid's view fills the space left,
    /// keeping the row at its top (the grid itself is not built again).
    void designSizeChanged(engine::Size from, engine::Size to) override;

    // ---- what tests and tools look at --------------------------------------
    /// The built tiles that react to taps (the rows in and next to the view), by number.
    const std::vector<engine::SpritePtr>& stageTiles() const { return stageTiles_; }
    /// The grid holds the tiles 1 to shownUpTo(); 1 to tappableUpTo() react to taps.
    int shownUpTo() const { return shownUpTo_; }
    int tappableUpTo() const { return tappableUpTo_; }
    /// The title "plus/stage/title.png" above the grid.
    engine::Sprite* title() const { return title_.get(); }
    /// The grid container (nullptr until the grid is built).
    engine::Node* container() const { return container_.get(); }
    engine::ScrollView* scrollView() const { return scrollView_.get(); }
    engine::Sprite* selectionFrame() const { return selectionFrame_.get(); }
    engine::MenuItem* soundButton() const { return soundButton_.get(); }
    /// The page's keyboard focus.
    ButtonFocus* buttonFocus() const { return buttonFocus_.get(); }
    /// The promotion panel (nullptr when not shown).
    engine::Sprite* promotion() const { return promotion_.get(); }
    /// The "OPEN_SUNDAY" cover (nullptr on the normal grid).
    engine::Sprite* cover() const { return cover_.get(); }
    int levelToStart() const { return levelToStart_; }
    int additionalCount() const { return additionalCount_; }
    bool isSiblingInstalled() const { return siblingInstalled_; }
    bool isScrollUnlocked() const { return scrollUnlocked_; }
    /// The built tile showing `number` (tappable or not), or nullptr when the
    /// grid has no such tile or its row is out of the view's reach.
    engine::Sprite* tileFor(int number) const;

private:
    // StageLayer.cpp
    void buildFrame();
    /// Puts the header and footer pictures, the sound button and the title at
    /// the window's edges for the page's scale.
    void placeFrame();
    /// Sizes and places the grid's view for the window; the content offset is
    /// left to the caller.
    void placeScrollView();
    // StageInput.cpp
    void addKeyFocus();
    /// Scrolls the grid so that all of `tile` shows.
    void revealTile(const engine::Sprite& tile);
    void requestAdditionCount();
    void showReviewPrompt();
    // StageGrid.cpp
    void createContainer();
    engine::SpritePtr createTile(int column, int row, float contentHeight);
    /// Builds the tiles of the rows in and next to the view and lets the
    /// others go; called whenever the grid scrolls.
    void buildVisibleRows();
    void finishGrid(float contentHeight, bool showBottom);
    void addPromotion(float& contentHeight);
    void addCover(int rows, float contentHeight);

    std::vector<engine::SpritePtr> stageTiles_;
    /// The built tiles by row.
    std::map<int, std::vector<engine::SpritePtr>> builtRows_;
    /// The grid holds tiles 1 to shownUpTo_; tiles 1 to tappableUpTo_ react.
    int shownUpTo_ = 0;
    int tappableUpTo_ = 0;
    float contentHeight_ = 0;
    /// The cleared-stage list, sorted, for the clear marks of new tiles.
    std::vector<int> clearedNumbers_;
    engine::SpritePtr title_, header_, footer_;
    std::shared_ptr<engine::Layer> scrollHolder_;
    engine::ScrollViewPtr scrollView_;
    std::shared_ptr<engine::ColorLayer> container_;
    engine::SpritePtr selectionFrame_, promotion_, cover_;
    engine::Vec2 touchStart_;
    bool scrolled_ = false;
    bool scrollUnlocked_ = false;
    int levelToStart_ = 0;
    int additionalCount_ = 0;
    engine::MenuItemPtr soundButton_;
    std::shared_ptr<ButtonFocus> buttonFocus_;
    bool siblingInstalled_ = false;
    std::function<std::vector<engine::FocusTarget>()> menuTargets_;
    std::function<void()> loadingStarted_, loadingFinished_;
};
