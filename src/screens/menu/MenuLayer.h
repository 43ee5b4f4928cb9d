#pragma once
// The main menu: the hub that the title opens and the game returns to. It
// holds its pages side by side (the stage grid, tag 2001, then the pages
// Navigation::addMenuPages adds: MAKE, 2004, the players' stages, 2002, FIND,
// 2003, DAILY, 2005, and HISTORY, 2006), turned by a sideways swipe or by the tabs along the bottom (one
// per page, in one row, narrower where the window is narrow; the keyboard and
// gamepad focus reaches them on every page); the gear in the header's
// top-right corner opens the settings screen; it counts the pages' running
// server loads, shows error alerts for
// the game scene and ends the app on the back key.

#include <memory>
#include <string>
#include <vector>

#include "engine/event/Events.h"
#include "engine/scene/Layer.h"
#include "engine/scene/Menu.h"
#include "engine/scene/Scene.h"

class MenuLayer : public engine::ColorLayer {
public:
    /// Scene tag of the menu layer.
    static constexpr int kTag = 921;
    /// Tag (and default focus) of the stage grid page.
    static constexpr int kStagePageTag = 2001;

    /// A scene holding a new menu layer with tag 921; sends the menu's
    /// analytics event.
    static engine::ScenePtr createScene();
    /// The menu layer of a scene made by createScene, or nullptr.
    static std::shared_ptr<MenuLayer> fromScene(const engine::ScenePtr& scene);
    /// A new, initialised menu layer (nullptr when init fails).
    static std::shared_ptr<MenuLayer> create();
    MenuLayer();
    /// Writes the focus tag to "dataMenuFocus".
    ~MenuLayer() override;

    /// Builds the layer: the header strip, the listeners, the pages, their
    /// placement around the stored focus (the first page when it names none);
    /// logs "MenuInitFin".
    bool init();
    /// Registers the touch and keyboard listeners.
    void setEventListener();
    /// Creates the stage grid page, adds it (z 10, tag 2001), initializes it.
    void setChildren();
    /// Places the pages around the focused one.
    void setViewPosition(int offset);
    /// Brings the page with `tag` on screen (it hears of it), and marks its tab.
    void showPage(int tag);
    /// The gear that opens the settings screen.
    engine::MenuItem* settingsButton() const { return settingsButton_.get(); }
    /// The tab of page `index` (0 the stage grid), or nullptr.
    engine::MenuItem* tab(size_t index) const { return index < tabs_.size() ? tabs_[index].get() : nullptr; }
    /// The tab of the page tagged `tag`, or nullptr.
    engine::MenuItem* tabOf(int tag) const;
    /// A tab is at most this many field units wide, and this high.
    static constexpr float kTabWidth = 150, kTabHeight = 80;
    /// How wide each of `count` tabs is on a window `window` field units large:
    /// kTabWidth, or narrower where one row of them would not fit the width.
    static float tabWidth(size_t count, engine::Size window);
    /// Where `count` tabs stand on a window `window` field units large: their
    /// centres in field units about the window's centre, in the pages' order.
    static std::vector<engine::Vec2> tabPlaces(size_t count, engine::Size window);

    /// A page has sent a server request.
    void startLoading();
    /// A page's server request has ended (success or error).
    void finishLoading();
    /// Counts one load down; the last one removes a showing loading overlay.
    void finishLoadingFromChild();

    /// Shows a one-button error alert titled "ERROR" with `message` and a
    /// button captioned `caption` (both already localized).
    void setText(const std::string& message, const std::string& caption);

    bool onTouchBegan(engine::Touch& touch);
    void onTouchMoved(engine::Touch& touch);
    void onTouchEnded(engine::Touch& touch);
    /// The back key ends the app unless an alert or the loading overlay shows.
    void onKeyReleased(engine::KeyCode key);
    /// A resized window: the layer and its header strip follow it (the pages
    /// lay themselves out).
    void designSizeChanged(engine::Size from, engine::Size to) override;

    /// What tests look at.
    const std::vector<std::shared_ptr<engine::Layer>>& pages() const { return pages_; }
    int focusTag() const { return focusTag_; }
    int loadingCount() const { return loadingCount_; }

private:
    /// The invisible strip over the header area.
    std::shared_ptr<engine::ColorLayer> headerStrip_;
    /// The tabs along the bottom of the field, one per page.
    std::shared_ptr<engine::Layer> tabBar_;
    std::vector<engine::MenuItemPtr> tabs_;
    /// Each tab's caption with the scale it was made at, sized with its tab.
    struct TabCaption {
        std::shared_ptr<engine::Node> label;
        float scaleX, scaleY;
    };
    std::vector<TabCaption> tabCaptions_;
    engine::Vec2 touchStart_;
    /// The gear in the header's top-right corner, over every page.
    std::shared_ptr<engine::Layer> settingsBar_;
    engine::MenuItemPtr settingsButton_;
    void buildSettingsButton();
    void placeSettingsButton();
    void buildTabs();
    void placeTabs();
    std::vector<std::shared_ptr<engine::Layer>> pages_;
    int focusTag_ = kStagePageTag;
    int loadingCount_ = 0;
};
