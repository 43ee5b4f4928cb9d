// Touch dispatch: who is asked first, claiming, swallowing, and listeners that
// go away with their nodes.

#include "engine/event/Events.h"
#include "engine/scene/Layer.h"
#include "tests/engine/EngineFixture.h"

namespace {

using engine::Node;
using engine::NodePtr;
using engine::TouchPhase;

// Builds small node trees, attaches listeners that write to a log, and compares the log with the
// exact sequence of calls expected. The helper listen makes a listener whose answer to a began is
// fixed in advance, and touch sends one phase to the dispatcher. Because the comparison covers the
// whole log, a call too many fails a test just as a missing one does. Two tests also count the
// listeners left, to tell a skipped listener from a removed one.
class TouchDispatch : public enginetest::DirectorTest {
protected:
    std::vector<std::string> log;

    /// A listener on `node` that logs every phase under `name` and claims
    /// (and swallows) as asked.
    void listen(Node& node, const std::string& name, bool claim = false, bool swallow = false) {
        engine::TouchListener l;
        l.swallow = swallow;
        // The name is captured by value, because the listener goes on being called after this
        // function and its arguments are gone.
        l.onBegan = [this, name, claim](engine::Touch&) {
            log.push_back(name + " began");
            return claim;
        };
        l.onMoved = [this, name](engine::Touch&) { log.push_back(name + " moved"); };
        l.onEnded = [this, name](engine::Touch&) { log.push_back(name + " ended"); };
        l.onCancelled = [this, name](engine::Touch&) { log.push_back(name + " cancelled"); };
        director().eventDispatcher().addTouchListener(l, node);
    }
    // The default id is 0, so calls without one all belong to the same touch.
    void touch(TouchPhase phase, engine::Vec2 at = {10, 10}, int id = 0) {
        director().eventDispatcher().dispatchTouch(phase, id, at);
    }
};

TEST_F(TouchDispatch, TheNodeDrawnInFrontIsAskedFirst) {
    engine::ScenePtr scene = runEmptyScene();
    NodePtr back = Node::create(), front = Node::create(), child = Node::create(), behind = Node::create();
    scene->addChild(front, 1);
    scene->addChild(back, 1);  // same z, added later: drawn after, so in front of `front`
    back->addChild(child);
    back->addChild(behind, -1);  // negative z: drawn before its parent
    listen(*scene, "scene");
    listen(*front, "front");
    listen(*behind, "behind");
    listen(*back, "back");
    listen(*child, "child");
    touch(TouchPhase::Began);
    // The nodes are drawn in the order scene, front, behind, back, child, and asked in exactly the
    // reverse. Nobody claims, so the began goes all the way down.
    EXPECT_EQ(log, (std::vector<std::string>{"child began", "back began", "behind began", "front began",
                                             "scene began"}));
}

TEST_F(TouchDispatch, ClaimersGetTheRestOfTheTouchAndSwallowingStopsTheBegan) {
    engine::ScenePtr scene = runEmptyScene();
    NodePtr a = Node::create(), b = Node::create(), c = Node::create(), d = Node::create();
    scene->addChild(a);
    scene->addChild(b);
    scene->addChild(c);
    // All four have the same z, so the one added last is in front and the order of asking is d, c,
    // b, a.
    scene->addChild(d);
    listen(*a, "a", true);        // would claim, but is behind the swallower
    listen(*b, "b", true, true);  // claims and swallows
    listen(*c, "c", true);        // claims without swallowing
    listen(*d, "d", false, true); // refuses: its swallow flag does not matter
    touch(TouchPhase::Began);
    touch(TouchPhase::Moved, {12, 12});
    touch(TouchPhase::Ended, {14, 12});
    touch(TouchPhase::Moved, {16, 12});  // the touch is over: nobody hears this
    // Node a is missing altogether, since b swallowed the began before it was asked. Later phases
    // go only to the claimers c and b, in the order they claimed.
    EXPECT_EQ(log, (std::vector<std::string>{"d began", "c began", "b began", "c moved", "b moved", "c ended",
                                             "b ended"}));
}

TEST_F(TouchDispatch, TouchLocationsRecordStartAndPrevious) {
    engine::ScenePtr scene = runEmptyScene();
    // Holds copies, so each entry keeps the touch as it was at that call.
    std::vector<engine::Touch> seen;
    engine::TouchListener l;
    l.onBegan = [&](engine::Touch& t) { return seen.push_back(t), true; };
    l.onMoved = [&](engine::Touch& t) { seen.push_back(t); };
    l.onEnded = [&](engine::Touch& t) { seen.push_back(t); };
    director().eventDispatcher().addTouchListener(l, *scene);
    touch(TouchPhase::Began, {1, 2}, 4);
    touch(TouchPhase::Moved, {3, 4}, 4);
    touch(TouchPhase::Ended, {5, 6}, 4);
    // Fatal, because the checks below index the third entry.
    ASSERT_EQ(seen.size(), 3u);
    EXPECT_EQ(seen[2].id, 4);
    EXPECT_EQ(seen[2].start, engine::Vec2(1, 2));
    // The previous location is that of the moved event just before, while the start stays where
    // the touch began.
    EXPECT_EQ(seen[2].previous, engine::Vec2(3, 4));
    EXPECT_EQ(seen[2].location, engine::Vec2(5, 6));
}

TEST_F(TouchDispatch, ListenersOfNodesOutsideTheRunningSceneAreSkipped) {
    engine::ScenePtr scene = runEmptyScene();
    NodePtr loose = Node::create();
    NodePtr gone = Node::create();
    scene->addChild(gone);
    // This node was never added to a scene, so it cannot be asked although its listener is
    // registered and would claim.
    listen(*loose, "loose", true);
    listen(*gone, "gone", true);
    gone->removeFromParent(false);  // kept, not cleaned up: its listener stays but is not asked
    touch(TouchPhase::Began);
    EXPECT_TRUE(log.empty());
    EXPECT_EQ(director().eventDispatcher().listenerCount(), 2u);
}

TEST_F(TouchDispatch, AClaimerRemovedMidTouchHearsNothingMore) {
    engine::ScenePtr scene = runEmptyScene();
    {
        // The pointer lives only in this block, which leaves the scene holding the node; removing
        // the children below therefore destroys it.
        NodePtr doomed = Node::create();
        scene->addChild(doomed);
        listen(*doomed, "doomed", true);
    }
    listen(*scene, "scene", true);
    touch(TouchPhase::Began);
    scene->removeAllChildren();  // destroys the claimer's node
    touch(TouchPhase::Ended);
    // Both claimed the began, but only the scene is still there for the end. The destroyed node
    // gets no cancelled call.
    EXPECT_EQ(log, (std::vector<std::string>{"doomed began", "scene began", "scene ended"}));
    // The listener went with its node, unlike that of a node removed without cleanup, which stays
    // registered.
    EXPECT_EQ(director().eventDispatcher().listenerCount(), 1u);
}

TEST_F(TouchDispatch, ARepeatedBeganCancelsTheUnfinishedTouch) {
    engine::ScenePtr scene = runEmptyScene();
    listen(*scene, "scene", true);
    touch(TouchPhase::Began);
    // Same id with no end in between: the claimer first hears that the old touch is cancelled and
    // only then the new began, so its calls stay paired.
    touch(TouchPhase::Began);
    EXPECT_EQ(log, (std::vector<std::string>{"scene began", "scene cancelled", "scene began"}));
}

TEST_F(TouchDispatch, KeysReachEveryRunningListener) {
    engine::ScenePtr scene = runEmptyScene();
    NodePtr a = Node::create(), loose = Node::create();
    scene->addChild(a);
    std::vector<std::string> keys;
    // Plain pointers are enough here, as the local variables keep all three nodes alive.
    const std::vector<std::pair<Node*, std::string>> listeners = {{scene.get(), "scene"}, {a.get(), "a"}, {loose.get(), "loose"}};
    for (const auto& [node, boundName] : listeners) {
        const std::string name = boundName;  // Clang 14 cannot capture a structured binding in a lambda
        engine::KeyListener l;
        l.onPressed = [&keys, name](engine::KeyCode) { keys.push_back(name + " down"); };
        l.onReleased = [&keys, name](engine::KeyCode k) {
            keys.push_back(name + (k == engine::KeyCode::Back ? " back" : " other"));
        };
        director().eventDispatcher().addKeyListener(l, *node);
    }
    // The second argument tells a release from a press: false reaches onPressed, true onReleased.
    director().eventDispatcher().dispatchKey(engine::KeyCode::Back, false);
    director().eventDispatcher().dispatchKey(engine::KeyCode::Back, true);
    // Keys are not claimed as touches are, so both nodes in the scene hear each one. Here the
    // scene comes before its child, the opposite of the touch order, and the loose node hears
    // nothing.
    EXPECT_EQ(keys, (std::vector<std::string>{"scene down", "a down", "scene back", "a back"}));
}

}  // namespace
