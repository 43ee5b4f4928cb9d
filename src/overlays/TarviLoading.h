#pragma once
// The loading overlay: a dimmed full-screen spinner shown while a server
// request runs, for at least 0.5 s and at most 30 s per showing. One instance
// per engine thread.

#include <functional>
#include <memory>

#include "engine/scene/Layer.h"
#include "engine/scene/Sprite.h"

class TarviLoading : public engine::ColorLayer {
public:
    /// The calling thread's overlay (built on first use, never released).
    static std::shared_ptr<TarviLoading> getInstance();

    /// Shows the overlay on `host` (z-order 9999999); `handler` is called with 1
    /// when it goes away. False (handler not stored) when already shown.
    bool showLoadingWithCallback(engine::Node* host, std::function<void(int)> handler);
    /// Asks the overlay to go away: at once after the 0.5 s minimum, else when
    /// it has passed; ignored after the 30 s time-out.
    void removeLoading();
    /// True while the overlay is attached to a parent.
    bool isVisibleLoading() const;

    /// The 0.5 s minimum display time has passed (scheduled callback).
    void delayTimer(float dt);
    /// The 30 s maximum has passed (scheduled callback).
    void timeout(float dt);

    /// The animated spinner.
    engine::Sprite* spinner() const { return spinner_.get(); }

    /// A resized window while the overlay shows: it covers the new window,
    /// the spinner at the centre.
    void designSizeChanged(engine::Size from, engine::Size to) override;

    TarviLoading();

private:
    void initialize();
    /// Places the layer, the dim layer and the spinner for the window as it is now.
    void layOut();
    std::shared_ptr<engine::ColorLayer> dim_;
    void dismiss(const char* logLine);
    engine::SpritePtr spinner_;
    std::function<void(int)> callback_;
    bool isTimedOut_ = false, isDelayPassed_ = false, isRemoveRequested_ = false;
};
