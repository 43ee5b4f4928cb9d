// Timers and actions on the frame clock: on which frame things happen when the
// director runs at 60 frames per second.

#include <functional>

#include "engine/action/Action.h"
#include "engine/scene/Node.h"
#include "tests/engine/EngineFixture.h"

namespace {

using engine::Node;
using engine::NodePtr;
namespace act = engine::actions;

// One row of the table: the set-up gets a node that is already in the running scene and a function
// that counts calls, and the two numbers are what 120 frames, or two seconds, must give. A timer
// or action that fires a frame early or late shows up as a wrong first frame.
struct TimingCase {
    // Becomes the last part of the test's name, so it must be unique in the table and made of
    // letters, digits and underscores.
    const char* name;
    /// Sets up something on `node` that calls `mark` each time it fires.
    std::function<void(NodePtr node, std::function<void()> mark)> setUp;
    int firstFrame;  ///< frame (counted from 1 after the set-up) of the first call
    int callsIn120;  ///< calls during the first 120 frames
};

// GoogleTest finds this by argument-dependent lookup, so it must stay in the namespace of the
// struct; failures then print the row's name instead of its raw bytes.
void PrintTo(const TimingCase& c, std::ostream* os) { *os << c.name; }

// Each row runs as a test of its own with a fresh director, so no timer, action or posted function
// carries over to the next row.
class FrameTiming : public enginetest::DirectorTest, public ::testing::WithParamInterface<TimingCase> {};

// Counts the calls that one row's set-up causes over 120 single frames and notes the frame of the
// first one.
TEST_P(FrameTiming, FiresOnTheExpectedFrame) {
    engine::ScenePtr scene = runEmptyScene();
    NodePtr node = Node::create();
    // The node joins the scene before the set-up runs, because one row schedules its starter on
    // the node's parent.
    scene->addChild(node);
    // The frame stays 0 during the set-up, so a call made straight away, before any frame, would
    // be recorded as frame 0 and fail the row; -1 means no call yet.
    int frame = 0, first = -1, calls = 0;
    GetParam().setUp(node, [&] {
        if (first < 0) first = frame;
        ++calls;
    });
    // Steps with the outer variable, not a new one, because the counting function holds a
    // reference to it and reads the current frame there.
    for (frame = 1; frame <= 120; ++frame) director().stepFrame();
    EXPECT_EQ(first, GetParam().firstFrame);
    EXPECT_EQ(calls, GetParam().callsIn120);
}

// A time of t seconds falls on frame 60 t: half a second is frame 30, and a quarter-second
// interval fires on 15, 30 and so on up to 120, which makes 8 calls. A delay of 0 still waits for
// the first frame.
INSTANTIATE_TEST_SUITE_P(
    Frames, FrameTiming,
    ::testing::Values(
        TimingCase{"OneShotHalfSecond",
                   [](NodePtr n, auto mark) { n->scheduleOnce("t", [mark](float) { mark(); }, 0.5f); }, 30, 1},
        TimingCase{"OneShotNoDelay", [](NodePtr n, auto mark) { n->scheduleOnce("t", [mark](float) { mark(); }, 0); },
                   1, 1},
        TimingCase{"EveryFrame", [](NodePtr n, auto mark) { n->schedule("t", [mark](float) { mark(); }); }, 1, 120},
        TimingCase{"QuarterSecondInterval",
                   [](NodePtr n, auto mark) { n->schedule("t", [mark](float) { mark(); }, 0.25f); }, 15, 8},
        TimingCase{"DelayThenCall",
                   [](NodePtr n, auto mark) { n->runAction(act::sequence({act::delay(0.5f), act::call(mark)})); }, 30,
                   1},
        TimingCase{"DelaysAddUpExactly",
                   [](NodePtr n, auto mark) {
                       // The parts add up to 0.25 + 0.25 + 0.5 + 0.3 = 1.3 s, and 1.3 × 60 = 78.
                       // If every part rounded up or lost its leftover time, the call would drift
                       // off that frame.
                       n->runAction(act::sequence(
                           {act::delay(0.25f), act::delay(0.25f), act::fadeOut(0.5f), act::delay(0.3f), act::call(mark)}));
                   },
                   78, 1},
        TimingCase{"CallFirstRunsOnTheFirstFrame",
                   [](NodePtr n, auto mark) { n->runAction(act::sequence({act::call(mark), act::delay(1)})); }, 1, 1},
        TimingCase{"SpawnEndsWithItsLongestPart",
                   [](NodePtr n, auto mark) {
                       // The move takes 0.5 s and the delay 0.2 s, so the call after them waits
                       // for frame 30, not frame 12.
                       n->runAction(act::sequence(
                           {act::spawn({act::delay(0.2f), act::moveBy(0.5f, {10, 0})}), act::call(mark)}));
                   },
                   30, 1},
        TimingCase{"RepeatForeverRestarts",
                   [](NodePtr n, auto mark) {
                       // One round is 0.1 s or 6 frames, and 120 / 6 = 20 calls; a frame lost at
                       // each restart would give fewer.
                       n->runAction(act::repeatForever(act::sequence({act::delay(0.1f), act::call(mark)})));
                   },
                   6, 20},
        TimingCase{"RepeatedInstantRunsOncePerFrame",
                   [](NodePtr n, auto mark) { n->runAction(act::repeatForever(act::call(mark))); }, 1, 120},
        TimingCase{"StartedByAPostedFunctionWaitsForTheNextFrame",
                   [](NodePtr n, auto mark) {
                       // Posted before the first frame, the function runs during frame 1, and the
                       // action it starts gets its first step on frame 2.
                       engine::Director::instance().mainThreadQueue()->post(
                           [n, mark] { n->runAction(act::call(mark)); });
                   },
                   2, 1},
        TimingCase{"ScheduledByATimerWaitsForTheNextFrame",
                   [](NodePtr n, auto mark) {
                       // The outer timer fires on frame 1 and adds a timer to the same node while
                       // that node's timers are being run; the new one must not fire in that same
                       // pass, even with no delay.
                       n->scheduleOnce("outer",
                                       [n, mark](float) {
                                           n->scheduleOnce("inner", [mark](float) { mark(); }, 0);
                                       },
                                       0);
                   },
                   2, 1},
        TimingCase{"StartedOnAnIdleNodeByItsParentsTimerWaitsForTheNextFrame",
                   [](NodePtr n, auto mark) {
                       // Here the node has no timer or action of its own until its parent's timer
                       // gives it one during frame 1, so this checks that a node just woken up is
                       // not stepped in the same frame.
                       n->parent()->scheduleOnce("starter", [n, mark](float) { n->runAction(act::call(mark)); }, 0);
                   },
                   2, 1}),
    [](const ::testing::TestParamInfo<TimingCase>& info) { return info.param.name; });

using Actions = enginetest::DirectorTest;

// Half-way values come from the state at the start: opacity 255 to 55 passes 155, scale 1 to 2 and
// 1 to 3 passes 1.5 and 2, and the two moves add half of (20, -40) to (100, 100).
TEST_F(Actions, TimedActionsInterpolateFromTheStateAtTheirStart) {
    engine::ScenePtr scene = runEmptyScene();
    NodePtr node = Node::create();
    scene->addChild(node);
    node->setPosition(100, 100);
    // Ten frames each; the two moves run side by side and add up.
    node->runAction(act::spawn({act::fadeTo(10 / 60.0f, 55), act::scaleTo(10 / 60.0f, 2, 3),
                                act::moveBy(10 / 60.0f, {20, 0}), act::moveBy(10 / 60.0f, {0, -40})}));
    frames(5);
    EXPECT_EQ(node->opacity(), 155);
    EXPECT_FLOAT_EQ(node->scaleX(), 1.5f);
    EXPECT_FLOAT_EQ(node->scaleY(), 2.0f);
    EXPECT_NEAR(node->position().x, 110, 1e-3);
    EXPECT_NEAR(node->position().y, 80, 1e-3);
    frames(5);
    EXPECT_EQ(node->opacity(), 55);
    EXPECT_EQ(node->position(), engine::Vec2(120, 60));
    EXPECT_EQ(node->runningActionCount(), 0u);
    // Starts from (120, 60), where the moves ended; 15 of its 30 frames bring x from 120 to 60.
    node->runAction(act::moveTo(0.5f, {0, 0}));
    frames(15);
    EXPECT_NEAR(node->position().x, 60, 1e-3);
}

TEST_F(Actions, ASteppedFadeChangesOnlyAtItsRateAndEndsOnTheSameFrame) {
    engine::ScenePtr scene = runEmptyScene();
    struct Case {
        // A rate of 0 sets no steps: the fade then changes on all 36 frames.
        float changesPerSecond;
        int changes;      ///< frames whose opacity differs from the frame before
        int firstChange;  ///< the first of them
    };
    // 0.6 s is 36 frames; 20 changes a second is one every third frame.
    for (const Case& c : {Case{0, 36, 1}, Case{20, 12, 3}, Case{7, 5, 8}}) {
        SCOPED_TRACE(c.changesPerSecond);
        NodePtr node = Node::create();
        scene->addChild(node);
        node->runAction(act::fadeOut(0.6f, c.changesPerSecond));
        int changes = 0, first = 0;
        uint8_t last = node->opacity();
        for (int frame = 1; frame <= 36; ++frame) {
            frames(1);
            // Frames between two steps keep the opacity and are skipped, so the counters and the
            // comparison below see real changes alone.
            if (node->opacity() == last) continue;
            ++changes;
            if (!first) first = frame;
            EXPECT_LT(node->opacity(), last) << "frame " << frame;
            last = node->opacity();
        }
        EXPECT_EQ(changes, c.changes);
        EXPECT_EQ(first, c.firstChange);
        EXPECT_EQ(node->opacity(), 0) << "at its target on its last frame";
        EXPECT_EQ(node->runningActionCount(), 0u);
    }
}

// The callback gets the whole time since it last ran, not the length of one frame. In 12 frames
// the one-shot fires on frame 3 and the interval on frames 6 and 12, which gives the order of the
// three values.
TEST_F(Actions, TimerCallbackReceivesTheTimeSinceItsLastRun) {
    engine::ScenePtr scene = runEmptyScene();
    std::vector<float> seen;
    scene->schedule("t", [&](float dt) { seen.push_back(dt); }, 0.1f);
    scene->scheduleOnce("once", [&](float dt) { seen.push_back(dt); }, 0.05f);
    frames(12);
    ASSERT_EQ(seen.size(), 3u);
    EXPECT_NEAR(seen[0], 3 / 60.0, 1e-6);  // the one-shot, after its delay
    EXPECT_NEAR(seen[1], 0.1, 1e-6);
    EXPECT_NEAR(seen[2], 0.1, 1e-6);
}

}  // namespace
