// The director's frame: posted functions, input from the platform, scene
// replacement, stopped animation and the run loop on the headless platform.

#include <string>
#include <thread>
#include <vector>

#include "engine/event/Events.h"
#include "engine/platform/Platform.h"
#include "engine/scene/Layer.h"
#include "tests/engine/EngineFixture.h"

namespace {

using engine::InputEvent;
using engine::Node;
using engine::NodePtr;

using DirectorFrames = enginetest::DirectorTest;

// Only the kind, phase and location are set. The touch id keeps its InputEvent default, so a Began
// and an Ended built here belong to the same touch.
InputEvent touch(engine::TouchPhase phase, engine::Vec2 at) {
    InputEvent e;
    e.kind = InputEvent::Kind::Touch;
    e.phase = phase;
    e.location = at;
    return e;
}

TEST_F(DirectorFrames, FunctionsPostedFromAnotherThreadRunAtTheNextFrame) {
    runEmptyScene();
    std::vector<int> ran;
    // The queue is fetched here, on the test's thread, as the lambda is made, so the worker never
    // calls director(). The posted functions write to `ran` only when a frame runs them, so the
    // vector needs no lock.
    std::thread worker([queue = director().mainThreadQueue(), &ran] {
        for (int i = 0; i < 3; ++i) queue->post([&ran, i] { ran.push_back(i); });
    });
    // Joining first puts all three posts before the checks and before the frame; without it the
    // empty check and the order 0, 1, 2 would depend on timing.
    worker.join();
    EXPECT_TRUE(ran.empty());
    // A function posted while the queue runs waits for the frame after.
    director().mainThreadQueue()->post([&] { director().mainThreadQueue()->post([&] { ran.push_back(9); }); });
    // This frame runs 0, 1, 2 and then the outer function, whose own post has to wait: 9 shows up
    // only after the second frame.
    frames(1);
    EXPECT_EQ(ran, (std::vector<int>{0, 1, 2}));
    frames(1);
    EXPECT_EQ(ran, (std::vector<int>{0, 1, 2, 9}));
}

TEST_F(DirectorFrames, InjectedEventsAreDeliveredOnceAtTheStartOfTheNextFrame) {
    director().setPlatform(engine::createHeadlessPlatform({{640, 1136}, false}));
    engine::ScenePtr scene = runEmptyScene();
    std::vector<std::string> seen;
    engine::TouchListener listener;
    listener.onBegan = [&](engine::Touch& t) {
        seen.push_back("began " + std::to_string(int(t.location.x)));
        return true;
    };
    // The touch is lifted at x 50 but the entry records where it started, so "ended 12" shows that
    // the touch keeps its start from one event to the next.
    listener.onEnded = [&](engine::Touch& t) { seen.push_back("ended " + std::to_string(int(t.start.x))); };
    director().eventDispatcher().addTouchListener(listener, *scene);
    engine::KeyListener keys;
    keys.onReleased = [&](engine::KeyCode k) { seen.push_back(k == engine::KeyCode::Back ? "back" : "key"); };
    director().eventDispatcher().addKeyListener(keys, *scene);
    director().eventDispatcher().addTextListener([&](const std::string& text) { seen.push_back("text " + text); },
                                                 *scene);
    // Something scheduled sees the touch of the same frame already delivered.
    scene->scheduleOnce("probe", [&](float) { seen.push_back("tick"); }, 0);

    // Injecting only stores the event: `seen` is still empty after all four, and the frame then
    // delivers them in the order they were injected.
    director().platform()->injectEvent(touch(engine::TouchPhase::Began, {12, 30}));
    director().platform()->injectEvent(touch(engine::TouchPhase::Ended, {50, 30}));
    InputEvent back;
    back.kind = InputEvent::Kind::Key;
    back.key = engine::KeyCode::Back;
    director().platform()->injectEvent(back);
    InputEvent typed;
    typed.kind = InputEvent::Kind::Text;
    typed.text = "a/b";
    director().platform()->injectEvent(typed);
    EXPECT_TRUE(seen.empty());
    // One frame would be enough for delivery; the other two would expose an event or a one-shot
    // timer that came a second time.
    frames(3);
    EXPECT_EQ(seen, (std::vector<std::string>{"began 12", "ended 12", "back", "text a/b", "tick"}));
}

TEST_F(DirectorFrames, ReplacingASceneTakesEffectAtTheEndOfTheFrame) {
    engine::ScenePtr first = runEmptyScene();
    NodePtr child = Node::create();
    first->addChild(child);
    int oldTicks = 0;
    child->schedule("t", [&](float) { ++oldTicks; });
    engine::ScenePtr second = engine::Scene::create();
    // The swap is requested while the old scene's own timers are being run, which is why it has to
    // wait for the end of the frame.
    first->scheduleOnce("swap", [&](float) { director().replaceScene(second); }, 0);
    frames(1);
    EXPECT_EQ(director().runningScene(), second.get());
    EXPECT_EQ(oldTicks, 1);  // the old scene finished its frame
    // The test still holds `first` and `child`, so the child was stopped and its timer dropped by
    // the scene change, not by the node's destruction.
    EXPECT_FALSE(child->isRunning());
    EXPECT_FALSE(child->isScheduled("t"));
    EXPECT_TRUE(second->isRunning());
    frames(2);
    EXPECT_EQ(oldTicks, 1);
}

TEST_F(DirectorFrames, StoppedAnimationStillDeliversPostedFunctions) {
    engine::ScenePtr scene = runEmptyScene();
    int ticks = 0, posted = 0;
    scene->schedule("t", [&](float) { ++ticks; });
    director().stopAnimation();
    director().mainThreadQueue()->post([&] { ++posted; });
    // Three frames pass: the posted function runs exactly once, while the scene's timer gets no
    // tick.
    frames(3);
    EXPECT_EQ(ticks, 0);
    EXPECT_EQ(posted, 1);
    director().startAnimation();
    frames(1);
    // One tick, not four: the frames that passed while animation was stopped are not made up for.
    EXPECT_EQ(ticks, 1);
}

TEST_F(DirectorFrames, RunLoopsUntilEndedAndMovesTheVirtualClockOneIntervalPerFrame) {
    // The last option is the wall time at which the virtual clock starts; the monotonic time
    // starts at 0.
    director().setPlatform(engine::createHeadlessPlatform({{640, 1136}, false, 1000.0}));
    engine::VirtualClock* clock = director().platform()->virtualClock();
    ASSERT_NE(clock, nullptr);
    // Setting the platform also makes its virtual clock the engine's current clock.
    EXPECT_EQ(&engine::currentClock(), clock);
    engine::ScenePtr scene = runEmptyScene();
    scene->scheduleOnce("stop", [&](float) { director().end(); }, 1.0f);
    EXPECT_EQ(director().run(), 0);
    EXPECT_EQ(director().frameCount(), 60u);
    // The timer ends the loop in frame 60, and the clock has then moved 59 intervals of 1/60 s,
    // about 0.983 s. The small tolerance allows for rounding.
    EXPECT_NEAR(clock->wallSeconds(), 1000.0 + 59 / 60.0, 1e-9);
    EXPECT_NEAR(clock->monotonicSeconds(), 59 / 60.0, 1e-9);
}

TEST_F(DirectorFrames, AQuitEventEndsTheRunLoop) {
    director().setPlatform(engine::createHeadlessPlatform({{640, 1136}, false}));
    runEmptyScene();
    InputEvent quit;
    quit.kind = InputEvent::Kind::Quit;
    // The event is already waiting when run() starts, so the first frame takes it; that frame is
    // still counted.
    director().platform()->injectEvent(quit);
    EXPECT_EQ(director().run(), 0);
    EXPECT_EQ(director().frameCount(), 1u);
}

TEST_F(DirectorFrames, FramePixelsMapToDesignSpaceUnderExactFit) {
    director().setPlatform(engine::createHeadlessPlatform({{320, 480}, false}));
    director().setDesignResolution({640, 1136}, engine::ResolutionPolicy::ExactFit);
    EXPECT_EQ(director().frameSize(), engine::Size(320, 480));
    // Each axis has its own scale, 640 / 320 = 2 across and 1136 / 480 up. Frame y runs down and
    // design y runs up, so the frame's top edge becomes 1136 and its bottom edge, y 480, becomes
    // 0.
    EXPECT_EQ(director().frameToDesign({0, 0}), engine::Vec2(0, 1136));
    EXPECT_EQ(director().frameToDesign({160, 480}), engine::Vec2(320, 0));
    EXPECT_EQ(director().visibleSize(), engine::Size(640, 1136));
}

/// A node that writes down every design size change it hears of.
class SizeWatcher : public Node {
public:
    // The log is kept by reference and shared by all watchers of a test, so it shows the order
    // between nodes and not just what each one heard.
    explicit SizeWatcher(std::vector<std::string>& log, std::string name) : log_(log), name_(std::move(name)) {}
    void designSizeChanged(engine::Size from, engine::Size to) override {
        // Heights are cut to whole numbers, so 853.33 is logged as 853.
        log_.push_back(name_ + " " + std::to_string(int(from.height)) + ">" + std::to_string(int(to.height)));
    }

private:
    std::vector<std::string>& log_;
    std::string name_;
};

TEST_F(DirectorFrames, AResizedFrameKeepsTheDesignWidthAndTellsEveryNodeOnceParentsFirst) {
    director().setPlatform(engine::createHeadlessPlatform({{640, 1136}, false}));
    std::vector<std::string> log;
    engine::ScenePtr scene = runEmptyScene();
    auto parent = std::make_shared<SizeWatcher>(log, "parent");
    parent->addChild(std::make_shared<SizeWatcher>(log, "child"));
    scene->addChild(parent);
    engine::ScenePtr next = engine::Scene::create();
    next->addChild(std::make_shared<SizeWatcher>(log, "next"));
    director().replaceScene(next);  // not yet running: it hears of the change too

    // The design width stays 640 and the height follows the frame's shape: 1024 × 640 / 768 =
    // 853.33.
    director().platform()->setFrameSize({768, 1024});  // 3:4
    frames(1);
    EXPECT_EQ(director().winSize(), engine::Size(640, 1024 * 640.0f / 768));
    EXPECT_EQ(director().frameToDesign({768, 0}), engine::Vec2(640, director().winSize().height));
    EXPECT_EQ(log, (std::vector<std::string>{"parent 1136>853", "child 1136>853", "next 1136>853"}));

    // A frame of the same shape changes no design size and tells nobody.
    log.clear();
    // 512 × 640 / 384 is again 853.33, so only the frame size changes.
    director().platform()->setFrameSize({384, 512});
    frames(1);
    EXPECT_EQ(director().frameSize(), engine::Size(384, 512));
    EXPECT_TRUE(log.empty());
}

TEST_F(DirectorFrames, HeadlessFramesAreDrawnOnTheOffscreenCanvas) {
    director().setPlatform(engine::createHeadlessPlatform({{64, 32}, true}));
    // Two design units make one pixel on each axis, so the red layer, 64 units wide, covers pixel
    // columns 0 to 31 over the full height.
    director().setDesignResolution({128, 64}, engine::ResolutionPolicy::ExactFit);
    engine::ScenePtr scene = runEmptyScene();
    auto left = engine::ColorLayer::create({255, 0, 0, 255}, 64, 64);
    scene->addChild(left);
    auto hidden = engine::ColorLayer::create({0, 255, 0, 255}, 128, 64);
    hidden->setVisible(false);
    scene->addChild(hidden);
    frames(1);
    std::vector<uint8_t> pixels = director().platform()->readFrame();
    // This has to hold before `at` indexes the buffer, which has four bytes per pixel and rows of
    // 64 pixels: pixel (5, 5) starts at byte (5 × 64 + 5) × 4 = 1300.
    ASSERT_EQ(pixels.size(), 64u * 32 * 4);
    auto at = [&](int x, int y) {
        const uint8_t* p = &pixels[(size_t(y) * 64 + x) * 4];
        return engine::Color4{p[0], p[1], p[2], p[3]};
    };
    EXPECT_EQ(at(5, 5), (engine::Color4{255, 0, 0, 255}));   // the red left half
    EXPECT_EQ(at(40, 20), (engine::Color4{0, 0, 0, 255}));  // black: the green layer is hidden
}

}  // namespace
