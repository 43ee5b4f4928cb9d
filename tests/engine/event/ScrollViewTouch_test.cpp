// The scroll view: dragging within its direction, clamping with bouncing off,
// settling back with bouncing on, the delegate told of every change, and
// drawing clipped to the view.

#include "engine/event/Events.h"
#include "engine/platform/Platform.h"
#include "engine/scene/Layer.h"
#include "engine/scene/ScrollView.h"
#include "tests/engine/EngineFixture.h"

namespace {

using engine::ScrollDirection;
using engine::TouchPhase;
using engine::Vec2;

// Drives a scroll view by setting its offset directly and by sending touches through the
// dispatcher, then compares the resulting offsets. The fixture's view is smaller than its
// container, so offsets run from a negative minimum up to zero, and a delegate records each change
// it is told of. The last test sets up a small window of its own and reads back the drawn pixels.
struct CountingDelegate : engine::ScrollViewDelegate {
    std::vector<Vec2> offsets;
    void scrollViewDidScroll(engine::ScrollView& view) override { offsets.push_back(view.contentOffset()); }
    void scrollViewDidZoom(engine::ScrollView&) override {}
};

class ScrollViewTouch : public enginetest::DirectorTest {
protected:
    engine::ScenePtr scene;
    engine::ScrollViewPtr view;
    CountingDelegate delegate;

    /// A 200 × 300 view at (100, 100) over a 400 × 1000 container.
    void SetUp() override {
        DirectorTest::SetUp();
        scene = runEmptyScene();
        engine::NodePtr container = engine::Node::create();
        container->setContentSize({400, 1000});
        view = engine::ScrollView::create({200, 300}, container);
        view->setPosition(100, 100);
        // The view gets a plain pointer to a fixture member.
        view->setDelegate(&delegate);
        scene->addChild(view);
    }
    void TearDown() override {
        // Members are destroyed in reverse order, so the delegate goes before the view; clearing
        // the pointer first keeps the view from calling a dead object.
        view->setDelegate(nullptr);
        DirectorTest::TearDown();
    }
    // Moves in two equal steps, so the view has to add up movement from one event to the next. The
    // release is at the last position and adds none.
    void drag(Vec2 from, Vec2 to) {
        auto& d = director().eventDispatcher();
        d.dispatchTouch(TouchPhase::Began, 0, from);
        d.dispatchTouch(TouchPhase::Moved, 0, (from + to) / 2);
        d.dispatchTouch(TouchPhase::Moved, 0, to);
        d.dispatchTouch(TouchPhase::Ended, 0, to);
    }
};

TEST_F(ScrollViewTouch, WithoutBouncingTheOffsetStaysWithinItsLimits) {
    view->setBounceable(false);
    // The minimum is view size less container size: 200 - 400 = -200 across and 300 - 1000 = -700
    // up. At either limit an edge of the container meets an edge of the view.
    EXPECT_EQ(view->minContainerOffset(), Vec2(-200, -700));
    EXPECT_EQ(view->maxContainerOffset(), Vec2(0, 0));
    view->setContentOffset({-50, -300});
    view->setContentOffset({-50, -300});  // unchanged: the delegate is not told again
    view->setContentOffset({-500, 100});
    view->setContentOffset({50, -900});
    // Four calls but three entries, and the delegate sees the offsets after clamping: -500, 100
    // became -200, 0.
    EXPECT_EQ(delegate.offsets, (std::vector<Vec2>{{-50, -300}, {-200, 0}, {0, -700}}));
    // Dragging past the end stops at the end.
    drag({150, 200}, {150, 400});
    // The finger moved up by 200, so -700 becomes -500.
    EXPECT_EQ(view->contentOffset(), Vec2(0, -500));
    // The move of 710 would take -500 to 210, so the offset is held at 0.
    drag({150, 390}, {150, 1100});
    EXPECT_EQ(view->contentOffset(), Vec2(0, 0));
}

TEST_F(ScrollViewTouch, DraggingFollowsTheDirection) {
    struct Case {
        ScrollDirection direction;
        Vec2 expected;
    };
    const std::vector<Case> cases = {
        {ScrollDirection::Both, {-30, -460}},
        {ScrollDirection::Vertical, {0, -460}},
        {ScrollDirection::Horizontal, {-30, -500}},
        {ScrollDirection::None, {0, -500}},
    };
    for (const Case& c : cases) {
        // Every case starts again from the same offset, well inside the vertical limits, so the
        // drag of -30, 40 is not cut short: -500 + 40 = -460 where vertical movement is allowed.
        view->setContentOffset({0, -500});
        view->setDirection(c.direction);
        drag({250, 150}, {220, 190});
        EXPECT_EQ(view->contentOffset(), c.expected) << int(c.direction);
        EXPECT_FALSE(view->isDragging());
    }
}

TEST_F(ScrollViewTouch, MovementCountsFromADirectionChangeOn) {
    view->setContentOffset({0, -500});
    view->setDirection(ScrollDirection::None);
    auto& d = director().eventDispatcher();
    d.dispatchTouch(TouchPhase::Began, 0, {150, 150});
    d.dispatchTouch(TouchPhase::Moved, 0, {150, 180});  // locked: ignored
    // The view claims and tracks the touch even while its direction allows no movement.
    EXPECT_TRUE(view->isDragging());
    view->setDirection(ScrollDirection::Vertical);
    d.dispatchTouch(TouchPhase::Moved, 0, {150, 200});
    d.dispatchTouch(TouchPhase::Ended, 0, {150, 200});
    // Only the step from 180 to 200 counts, giving -500 + 20. Measured from the start of the touch
    // it would have been -450.
    EXPECT_EQ(view->contentOffset(), Vec2(0, -480));
}

TEST_F(ScrollViewTouch, WithBouncingItMayBePulledPastTheEndAndSettlesOnRelease) {
    view->setContentOffset({0, -690});
    auto& d = director().eventDispatcher();
    d.dispatchTouch(TouchPhase::Began, 0, {150, 150});
    d.dispatchTouch(TouchPhase::Moved, 0, {150, 100});
    // The offset follows the finger by the full 50, which is 40 beyond the minimum of -700.
    EXPECT_EQ(view->contentOffset(), Vec2(0, -740));
    d.dispatchTouch(TouchPhase::Ended, 0, {150, 100});
    // No frame runs between the release and this check, so the settled offset must be in place at
    // once.
    EXPECT_EQ(view->contentOffset(), Vec2(0, -700));
}

TEST_F(ScrollViewTouch, OnlyTouchesInsideTheVisibleViewAreClaimedAndNoneAreSwallowed) {
    int behind = 0;
    engine::TouchListener l;
    // Counts each touch that gets as far as the scene, which lies behind the view.
    l.onBegan = [&](engine::Touch&) { return ++behind, true; };
    director().eventDispatcher().addTouchListener(l, *scene);
    view->setContentOffset({0, -500});
    drag({50, 50}, {50, 150});  // outside the view
    EXPECT_EQ(view->contentOffset(), Vec2(0, -500));
    drag({150, 150}, {150, 160});  // inside: claimed, and the scene hears it too
    EXPECT_EQ(view->contentOffset(), Vec2(0, -490));
    view->setVisible(false);
    drag({150, 150}, {150, 160});
    EXPECT_EQ(view->contentOffset(), Vec2(0, -490));
    // One for each drag: outside the view, inside it, and over the hidden view.
    EXPECT_EQ(behind, 3);
}

TEST_F(ScrollViewTouch, DrawingIsClippedToTheView) {
    director().setPlatform(engine::createHeadlessPlatform({{64, 64}, true}));
    // Window and design size are equal, so one unit is one pixel. The view then covers 8 to 24 in
    // both directions.
    director().setDesignResolution({64, 64}, engine::ResolutionPolicy::ExactFit);
    engine::ScenePtr small = engine::Scene::create();
    auto fill = engine::ColorLayer::create({255, 255, 255, 255}, 64, 64);  // larger than the view
    auto clipped = engine::ScrollView::create({16, 16}, fill);
    clipped->setPosition(8, 8);
    small->addChild(clipped);
    director().replaceScene(small);
    frames(1);
    std::vector<uint8_t> pixels = director().platform()->readFrame();
    // Rows are stored from the top down with four bytes per pixel, red first, while the scene
    // counts y from the bottom. For 10, 10 the row is 63 - 10 = 53 and the byte index (53 * 64 +
    // 10) * 4 = 13608.
    auto red = [&](int x, int yFromBottom) { return pixels[(size_t(63 - yFromBottom) * 64 + x) * 4]; };
    EXPECT_EQ(red(10, 10), 255);  // inside the view
    EXPECT_EQ(red(30, 10), 0);    // beside it
    EXPECT_EQ(red(10, 30), 0);    // above it
}

}  // namespace
