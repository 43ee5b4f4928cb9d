#pragma once
// The director: owns the running scene, the frame loop and the design
// resolution. One director per engine thread (the thread that runs the game).
//
// A frame (stepFrame), in order: the frame hook; run functions posted to the
// main thread; collect the platform's input events (pollEvents: window events
// and events injected since the last frame, each delivered exactly once) and
// deliver them; advance the timers and actions of every running node (scene
// tree order, each node's timers before its actions); step the physics world
// once (one animation interval); swap in a scene set with replaceScene; draw
// (when the platform renders). Drawing records the scene's picture first and
// hands it to the canvas and presents it only when it differs from the frame
// the platform still shows: where nothing moves, nothing new is drawn. run() hands stepFrame() to the platform's frame
// loop (stepFrame() and waitForNextFrame() in a loop, or the browser's animation
// frames), so a test that calls stepFrame() by hand runs exactly the frames the
// windowed game runs. stepFrame() itself never waits:
// the headless platform's virtual clock moves only in waitForNextFrame (run())
// or when a test moves it.
//
// A frame size change (a window resized, or a headless frame given a new
// size) arrives with the frame's other input. The design width stays and its
// height follows the new frame: height = frame height × width / frame width,
// so the stretch is still the same on both axes; then every node of the
// running scene hears of it (Node::designSizeChanged) and lays itself out
// again, in the same frame, before anything is updated or drawn.
//
// Time is counted in frames: every frame advances timers, actions and physics
// by one animation interval, whatever the wall clock did. A timer or action
// started during a frame first advances in the next one.

#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "engine/base/Geometry.h"
#include "engine/scene/FrameRecord.h"
#include "engine/scene/Scene.h"

namespace engine {

class Platform;
class EventDispatcher;

/// Functions posted from any thread, run on the engine thread at the next frame.
class MainThreadQueue {
public:
    /// Queues `fn` (thread-safe).
    void post(std::function<void()> fn);
    /// Runs everything queued so far, in order (engine thread only).
    void drain();

private:
    std::mutex mutex_;
    std::vector<std::function<void()>> pending_;
};

enum class ResolutionPolicy {
    /// The design size is stretched to the frame on both axes independently.
    ExactFit,
};

class Director {
public:
    /// The calling thread's director.
    static Director& instance();
    /// The calling thread's director if one exists (never creates one).
    static Director* instanceIfAny();
    /// Destroys the calling thread's director (scene, listeners) so the next
    /// `instance()` starts fresh. For tests and tools.
    static void reset();

    /// Gives the director its platform (window or headless); must precede run.
    void setPlatform(std::unique_ptr<Platform> platform);
    Platform* platform() const { return platform_.get(); }

    /// The window's size in pixels.
    Size frameSize() const;
    /// Sets the design size and how it maps to the frame.
    void setDesignResolution(Size design, ResolutionPolicy policy);
    /// The design size ("window size" of the game).
    Size winSize() const { return design_; }
    /// The smallest touch area a menu item gets, in frame pixels (0: none,
    /// an item's own rectangle): a page sets 44 CSS pixels, what a finger
    /// hits, so the small buttons of a small window are still hit.
    void setMinimumTouchSize(float pixels) { minimumTouchPixels_ = pixels; }
    /// That size in design units on the frame of now.
    float minimumTouchSize() const;
    /// The visible part of the design area (all of it under exact fit).
    Size visibleSize() const { return design_; }
    Vec2 visibleOrigin() const { return {}; }
    /// Converts a point in frame pixels (origin top left, y down) to design space.
    Vec2 frameToDesign(Vec2 pixel) const;

    /// Seconds per frame (default 1/60).
    void setAnimationInterval(double seconds) { interval_ = seconds; }
    double animationInterval() const { return interval_; }
    /// While stopped, frames pass without updating or drawing the scene (input
    /// and posted functions are still delivered).
    void stopAnimation() { animating_ = false; }
    void startAnimation() { animating_ = true; }
    bool isAnimating() const { return animating_; }

    /// Starts the first scene.
    void runWithScene(ScenePtr scene);
    /// Replaces the running scene at the end of the current frame (no transition);
    /// the old scene exits and is cleaned up.
    void replaceScene(ScenePtr scene);
    /// The running scene (nullptr before the first).
    Scene* runningScene() const { return running_.get(); }
    ScenePtr runningSceneRef() const { return running_; }

    /// Ends the application after the current frame.
    void end() { ended_ = true; }
    /// Asked when the platform asks to quit (the window is closed): true lets
    /// the application end, false keeps it running (a screen that asks the
    /// user first and ends it later). Without one the application ends.
    void setQuitRequestHandler(std::function<bool()> handler) { quitHandler_ = std::move(handler); }
    bool hasEnded() const { return ended_; }
    /// Starts or stops the platform's text input (Text events for a text field).
    void setTextInput(bool on);
    /// Gives the window a new title (nothing without a window).
    void setWindowTitle(const std::string& title);

    /// Runs frames until `end()` (or the platform asks to quit); returns 0
    /// (1 without a platform). In a browser it never returns (see
    /// Platform::runFrameLoop).
    int run();
    /// Runs exactly one frame, polling the platform's events first (tests and
    /// headless tools drive the game with it).
    void stepFrame();
    /// Frames run so far.
    uint64_t frameCount() const { return frames_; }
    /// True while this thread's director runs a frame (its input, updates and
    /// physics); false between frames.
    bool isInFrame() const;
    /// Frames drawn and presented so far (a frame that would show what the
    /// platform still shows is not).
    uint64_t framesPresented() const { return presented_; }

    /// The queue that other threads post main-thread work to.
    const std::shared_ptr<MainThreadQueue>& mainThreadQueue() const { return mainQueue_; }
    /// The touch and keyboard dispatcher.
    EventDispatcher& eventDispatcher();

    /// Called at the start of every frame before anything else (for drivers
    /// that feed recorded input); nullptr to remove.
    void setFrameHook(std::function<void(uint64_t frame)> hook) { frameHook_ = std::move(hook); }

    ~Director();

private:
    Director();
    void swapScene();
    /// The design size for a frame of `frame` pixels, and the nodes told of it.
    void followFrame(Size frame);
    /// Draws the running scene on `canvas` and presents it, unless it is the
    /// picture the platform still shows.
    void drawFrame(Canvas& canvas);
    std::unique_ptr<Platform> platform_;
    std::unique_ptr<EventDispatcher> dispatcher_;
    std::shared_ptr<MainThreadQueue> mainQueue_ = std::make_shared<MainThreadQueue>();
    ScenePtr running_, next_;
    Size design_{640, 1136};
    float minimumTouchPixels_ = 0;
    double interval_ = 1.0 / 60.0;
    bool animating_ = true, ended_ = false;
    uint64_t frames_ = 0, presented_ = 0;
    FrameRecord shown_, drawing_;  // the frame shown last, and the one being drawn
    std::function<void(uint64_t)> frameHook_;
    std::function<bool()> quitHandler_;
    std::vector<NodePtr> tickList_;  // the nodes one frame ticks (see stepFrame)
};

}  // namespace engine
