#pragma once
// The title screen: the menu music, the maker's splash once per launch, then
// the logo, a blinking start prompt and the edition badge. A tap, Enter or
// Space opens the main menu; the back key leaves the app.

#include <memory>

#include "engine/event/Events.h"
#include "engine/scene/Layer.h"
#include "engine/scene/Scene.h"
#include "engine/scene/Sprite.h"

class TopLayer : public engine::ColorLayer {
public:
    /// Scene tag of the title layer.
    static constexpr int kTag = 920;

    /// A scene holding a new title layer with tag 920.
    static engine::ScenePtr createScene();
    /// A new, initialised title layer (nullptr when init fails).
    static std::shared_ptr<TopLayer> create();
    TopLayer();

    /// Black window-sized layer, menu music, and the splash when the
    /// user-defaults flag "isShowSplash" is still false; the title view at
    /// once when it is already true.
    bool init();
    /// The splash has faded: builds the title view.
    void splashCallback();
    /// The badge, the two logo layers and the start prompt, then the listeners.
    void setTopView();

    /// Claims every touch (none while an alert shows).
    bool onTouchBegan(engine::Touch& touch);
    /// Leaves for the menu, once.
    void onTouchEnded(engine::Touch& touch);
    /// Enter and Space leave for the menu as a tap does, unless an alert shows.
    void onKeyPressed(engine::KeyCode key);
    /// The back key ends the app unless an alert or the loading overlay shows.
    void onKeyReleased(engine::KeyCode key);
    /// A resized window: the layer covers it and its pictures move to their
    /// places on it.
    void designSizeChanged(engine::Size from, engine::Size to) override;

    /// The splash while it shows, and the title view's pictures once built
    /// (nullptr before).
    engine::Sprite* splash() const { return splash_.get(); }
    engine::Sprite* badge() const { return badge_.get(); }
    engine::Sprite* logo() const { return logoFront_.get(); }
    engine::Sprite* startPrompt() const { return start_.get(); }

    /// Set by the first tap on the title view.
    bool isLeaving() const { return isLeaving_; }

private:
    /// Puts the splash and the title view's pictures where the window's size asks.
    void placePictures();
    /// Leaves for the menu, once.
    void leave();

    bool isLeaving_ = false;
    engine::SpritePtr splash_, badge_, logoBack_, logoFront_, start_;
};
