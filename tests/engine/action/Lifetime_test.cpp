// Actions and timers end with their node: removal with clean-up stops them,
// removal without it only pauses them, and a node may remove itself from
// inside its own callbacks.

#include <string>
#include <vector>

#include "engine/action/Action.h"
#include "engine/event/Events.h"
#include "engine/scene/Node.h"
#include "engine/scene/Sprite.h"
#include "tests/engine/EngineFixture.h"

namespace {

using engine::Node;
using engine::NodePtr;
namespace act = engine::actions;

using Lifetime = enginetest::DirectorTest;

// Parent and child add to the same two counts, so each count rises by 2 for every frame in which
// the whole tree runs.
struct Counters {
    int timer = 0, action = 0;
};

/// A parent with a child that each run a timer and a repeating action.
NodePtr busyTree(Counters& counts) {
    // Everything is started before the tree is in a scene, and waits until it is. The callbacks
    // hold a reference to the counts, which must therefore outlive every frame stepped with this
    // tree.
    NodePtr parent = Node::create();
    NodePtr child = Node::create();
    parent->addChild(child);
    for (const NodePtr& n : {parent, child}) {
        n->schedule("tick", [&counts](float) { ++counts.timer; });
        n->runAction(act::repeatForever(act::call([&counts] { ++counts.action; })));
    }
    return parent;
}

TEST_F(Lifetime, RemovalWithCleanupStopsTheWholeSubtree) {
    engine::ScenePtr scene = runEmptyScene();
    Counters counts;
    NodePtr tree = busyTree(counts);
    NodePtr child = tree->children().front();
    scene->addChild(tree);
    int touches = 0;
    engine::TouchListener listener;
    listener.onBegan = [&](engine::Touch&) { return ++touches > 0; };
    // No touch is ever sent. The listener is there to be counted after the removal, and it hangs
    // on the child to show that cleaning up the parent reaches further down.
    director().eventDispatcher().addTouchListener(listener, *child);
    frames(2);
    EXPECT_EQ(counts.timer, 4);
    EXPECT_EQ(counts.action, 4);

    tree->removeFromParent(true);
    frames(3);
    EXPECT_EQ(counts.timer, 4);
    EXPECT_EQ(counts.action, 4);
    // The child is still attached to the removed tree, so its timer and action are gone because of
    // the clean-up, not because it was destroyed.
    EXPECT_EQ(child->runningActionCount(), 0u);
    EXPECT_FALSE(child->isScheduled("tick"));
    EXPECT_EQ(director().eventDispatcher().listenerCount(), 0u);
    // Added back, nothing comes back to life.
    scene->addChild(tree);
    frames(1);
    EXPECT_EQ(counts.timer, 4);
}

TEST_F(Lifetime, RemovalWithoutCleanupPausesUntilTheNodeIsBack) {
    engine::ScenePtr scene = runEmptyScene();
    Counters counts;
    NodePtr tree = busyTree(counts);
    scene->addChild(tree);
    frames(1);
    tree->removeFromParent(false);
    // Only the parent was removed, but the child stops running with it.
    EXPECT_FALSE(tree->children().front()->isRunning());
    frames(3);
    EXPECT_EQ(counts.timer, 2);
    scene->addChild(tree);
    frames(1);
    // The one frame after the return adds 2 to the earlier 2. The three frames spent outside the
    // scene are not made up for.
    EXPECT_EQ(counts.timer, 4);
    EXPECT_EQ(counts.action, 4);
}

TEST_F(Lifetime, AFrozenSubtreeWaitsInPlaceUntilThawed) {
    engine::ScenePtr scene = runEmptyScene();
    Counters counts;
    NodePtr tree = busyTree(counts);
    scene->addChild(tree);
    // This reference keeps the child alive once it has removed itself, so its parent can still be
    // checked at the end.
    NodePtr child = tree->children().front();
    child->runAction(act::sequence({act::delay(0.05f), act::removeSelf()}));  // due on frame 3
    frames(1);
    tree->setFrozen(true);
    frames(5);
    EXPECT_EQ(counts.timer, 2);
    EXPECT_EQ(counts.action, 2);
    EXPECT_TRUE(child->isRunning()) << "frozen, not detached";
    EXPECT_EQ(child->parent(), tree.get());
    // One of the three frames of the delay passed before the freeze, and the five frozen ones do
    // not count. The first frame after thawing is therefore the second of the delay, and the
    // removal comes on the one after.
    tree->setFrozen(false);
    frames(1);
    EXPECT_EQ(counts.timer, 4);
    EXPECT_EQ(child->parent(), tree.get()) << "the sequence goes on where it was";
    frames(1);
    EXPECT_EQ(child->parent(), nullptr);
}

TEST_F(Lifetime, NodesNotInTheRunningSceneDoNotTick) {
    runEmptyScene();
    Counters counts;
    NodePtr loose = busyTree(counts);
    frames(3);
    EXPECT_EQ(counts.timer, 0);
    EXPECT_EQ(counts.action, 0);
}

TEST_F(Lifetime, ANodeMayRemoveItselfFromItsOwnCallbacks) {
    engine::ScenePtr scene = runEmptyScene();
    int calls = 0;
    {
        NodePtr byTimer = Node::create();
        // The callback holds a raw pointer because the node owns its timers: a NodePtr in here
        // would make the node keep itself alive. The call is counted before the removal, which
        // gives up the scene's hold on the node.
        byTimer->schedule("t", [&calls, raw = byTimer.get()](float) {
            ++calls;
            raw->removeFromParent(true);
        });
        byTimer->schedule("later", [&calls](float) { ++calls; });  // stopped by the clean-up above
        NodePtr byAction = Node::create();
        byAction->runAction(act::sequence({act::delay(1 / 60.0f), act::removeSelf()}));
        scene->addChild(byTimer);
        scene->addChild(byAction);
    }  // only the scene holds them now
    // Both nodes leave during the first frame, while the scene is being walked. The two further
    // frames would show a timer that outlived its node.
    frames(3);
    EXPECT_TRUE(scene->children().empty());
    EXPECT_EQ(calls, 1);
}

// A frame walks a node's timers and actions in place: what a callback
// cancels further on does not run, what it starts waits for the next frame,
// and nothing runs twice when the lists shift under the walk.
TEST_F(Lifetime, CallbacksChangingTheListsMidFrameTouchOnlyWhatTheyName) {
    engine::ScenePtr scene = runEmptyScene();
    NodePtr node = Node::create();
    scene->addChild(node);
    std::vector<std::string> log;
    // Timers run in the order they were scheduled, then actions in the order they were started.
    // Frame 1 gives a, b, d, x, y, z, since b cancels c and y stops the action after it. Frame 2
    // gives d, e, x, z, new: b has cancelled itself, the sequence with y is finished, and what the
    // two started now runs at the end of its list.
    node->schedule("a", [&](float) { log.push_back("a"); });
    node->schedule("b", [&](float) {
        log.push_back("b");
        node->unschedule("a");  // already run: the walk must not skip "d" for it
        node->unschedule("c");
        node->schedule("e", [&](float) { log.push_back("e"); });
        node->unschedule("b");  // itself, while it runs
    });
    node->schedule("c", [&](float) { log.push_back("c"); });
    node->schedule("d", [&](float) { log.push_back("d"); });
    // Created ahead of the sequence so that its callback can name it, but started after it, so
    // that it is still waiting for its turn when it is stopped.
    engine::ActionPtr later = act::repeatForever(act::call([&] { log.push_back("later"); }));
    node->runAction(act::repeatForever(act::call([&] { log.push_back("x"); })));
    node->runAction(act::sequence({act::call([&] {
        log.push_back("y");
        node->stopAction(later);
        node->runAction(act::call([&] { log.push_back("new"); }));
    })}));
    node->runAction(later);
    node->runAction(act::repeatForever(act::call([&] { log.push_back("z"); })));
    frames(2);
    EXPECT_EQ(log, (std::vector<std::string>{"a", "b", "d", "x", "y", "z", "d", "e", "x", "z", "new"}));
}

TEST_F(Lifetime, SchedulingUnderAKeyReplacesAndUnscheduleStops) {
    engine::ScenePtr scene = runEmptyScene();
    int first = 0, second = 0;
    scene->schedule("k", [&](float) { ++first; });
    // The same key again replaces the first timer before it has ever run. This one cancels itself
    // during its second call, so the last two of the four frames add nothing.
    scene->schedule("k", [&](float) {
        if (++second == 2) scene->unschedule("k");
    });
    frames(4);
    EXPECT_EQ(first, 0);
    EXPECT_EQ(second, 2);
    EXPECT_FALSE(scene->isScheduled("k"));
}

TEST_F(Lifetime, AnimationStepsThroughTheFramesAndRestoresTheFirst) {
    engine::ScenePtr scene = runEmptyScene();
    // Four pixels in one row, at four bytes each, make the 16 bytes. The cells used below are one
    // pixel wide, so the x of the shown rectangle is the number of the cell.
    engine::TexturePtr strip = engine::Texture::fromPixels(4, 1, std::vector<uint8_t>(16, 255));
    engine::SpritePtr sprite = engine::Sprite::create(strip);
    scene->addChild(sprite);
    std::vector<engine::SpriteFrame> cells;
    for (int i = 0; i < 3; ++i) cells.push_back({strip, engine::Rect(float(i), 0, 1, 1)});
    sprite->runAction(act::animate(cells, 0.1f, true));  // six frames per cell

    std::vector<float> shownX;
    for (int frame = 1; frame <= 19; ++frame) {
        director().stepFrame();
        // The full strip and cell 0 both start at x = 0. The width tells them apart, and -1 stands
        // for the full strip being back.
        shownX.push_back(sprite->textureRect().size.width == 4 ? -1 : sprite->textureRect().origin.x);
    }
    std::vector<float> expected;
    // A cell gives way on the frame that completes its 0.1 s: cell 0 shows on frames 1 to 5, cell
    // 1 on 6 to 11, cell 2 on 12 to 17. Frame 18 brings the strip back, and frame 19 checks that
    // it stays.
    for (int frame = 1; frame <= 19; ++frame) expected.push_back(frame < 6 ? 0 : frame < 12 ? 1 : frame < 18 ? 2 : -1);
    EXPECT_EQ(shownX, expected);
}

}  // namespace
