// The scene graph: drawing order, tags, moving and removing children, and the
// transforms between node and world space.

#include "engine/scene/Layer.h"
#include "engine/scene/Menu.h"
#include "engine/scene/Node.h"
#include "tests/engine/EngineFixture.h"

namespace {

using engine::Node;
using engine::NodePtr;
using engine::Vec2;

using SceneGraph = enginetest::DirectorTest;

// Keeps the order in which children() holds the nodes, so comparing the result with a literal list
// checks order, count and identity in one go.
std::vector<std::string> names(const Node& parent) {
    std::vector<std::string> out;
    for (const NodePtr& child : parent.children()) out.push_back(child->name());
    return out;
}

NodePtr named(const char* name) {
    NodePtr n = Node::create();
    n->setName(name);
    return n;
}

// Inserted as a(1), b(0), c(1), d(-1), the children come out as d, b, a, c: lower z first, and a
// before c because it was added earlier at the same z.
TEST_F(SceneGraph, ChildrenAreOrderedByZThenByInsertion) {
    NodePtr parent = Node::create();
    NodePtr a = named("a"), b = named("b"), c = named("c"), d = named("d");
    parent->addChild(a, 1);
    parent->addChild(b, 0);
    parent->addChild(c, 1);
    parent->addChild(d, -1);
    EXPECT_EQ(names(*parent), (std::vector<std::string>{"d", "b", "a", "c"}));
    // Re-ordering to the same z puts the node after its equals.
    a->setLocalZOrder(1);
    EXPECT_EQ(names(*parent), (std::vector<std::string>{"d", "b", "c", "a"}));
    d->setLocalZOrder(5);
    EXPECT_EQ(names(*parent), (std::vector<std::string>{"b", "c", "a", "d"}));
}

// Both children carry tag 7 at the same z, so insertion order decides the first match: x is found,
// and one removal takes x and leaves y.
TEST_F(SceneGraph, TagsFindAndRemoveTheFirstMatch) {
    NodePtr parent = Node::create();
    parent->addChild(named("x"), 0, 7);
    parent->addChild(named("y"), 0, 7);
    // Asserted rather than expected, because the next line dereferences the result.
    ASSERT_NE(parent->childByTag(7), nullptr);
    EXPECT_EQ(parent->childByTag(7)->name(), "x");
    EXPECT_EQ(parent->childByTag(8), nullptr);
    parent->removeChildByTag(7);
    EXPECT_EQ(names(*parent), std::vector<std::string>{"y"});
    parent->removeChildByTag(8);  // no such child: nothing happens
    parent->removeAllChildren();
    EXPECT_TRUE(parent->children().empty());
}

TEST_F(SceneGraph, AddingAnAttachedChildMovesItAndCyclesAreRefused) {
    // The capture has to exist before the refused addChild, whose log message the last check looks
    // for.
    enginetest::LogCapture log;
    engine::ScenePtr scene = runEmptyScene();
    NodePtr first = Node::create(), second = Node::create(), child = Node::create();
    scene->addChild(first);
    first->addChild(child);
    EXPECT_TRUE(child->isRunning());
    // There is no explicit removal first: addChild takes the child out of its old parent, and
    // since the new parent is not in the running scene, the child also stops running.
    second->addChild(child);  // second is not in the scene
    EXPECT_EQ(child->parent(), second.get());
    EXPECT_TRUE(first->children().empty());
    EXPECT_FALSE(child->isRunning());
    // Accepting this would make the two nodes each other's ancestor. The refused call leaves both
    // sides as they were: second without a parent, child without children.
    child->addChild(second);  // second is child's parent
    EXPECT_EQ(second->parent(), nullptr);
    EXPECT_TRUE(child->children().empty());
    EXPECT_TRUE(log.contains("below itself"));
}

// The subtree is joined before it meets the scene, so a single addChild, and later a single
// removal, has to reach a node two levels further down. The local pointers keep the nodes alive
// for the checks after the removal.
TEST_F(SceneGraph, EnteringAndLeavingTheSceneReachesTheWholeSubtree) {
    NodePtr parent = Node::create(), child = Node::create(), grandchild = Node::create();
    parent->addChild(child);
    child->addChild(grandchild);
    engine::ScenePtr scene = runEmptyScene();
    scene->addChild(parent);
    EXPECT_TRUE(grandchild->isRunning());
    EXPECT_EQ(grandchild->scene(), scene.get());
    parent->removeFromParent();
    EXPECT_FALSE(grandchild->isRunning());
    EXPECT_EQ(grandchild->scene(), nullptr);
}

// The anchor of the 40 × 20 box is (20, 10) in its own space and is pinned to (10, 10) in the
// parent. Scaled by 2 and 3 the box measures 80 × 60, so its corner lies at (10 - 40, 10 - 30) =
// (-30, -20). That rectangle is in the parent's space and leaves out the parent's own position.
TEST_F(SceneGraph, PositionsUseTheAnchorAndTheScaleAboutIt) {
    NodePtr parent = Node::create();
    NodePtr box = Node::create();
    parent->addChild(box);
    parent->setPosition(100, 50);
    box->setContentSize({40, 20});
    box->setAnchorPoint({0.5f, 0.5f});
    box->setPosition(10, 10);
    box->setScale(2, 3);
    EXPECT_EQ(box->boundingBox(), engine::Rect(-30, -20, 80, 60));
    EXPECT_EQ(box->convertToWorldSpace({20, 10}), Vec2(110, 60));  // the anchor point
    // The corner is 20 and 10 units from the anchor, 40 and 30 once scaled: (110 - 40, 60 - 30).
    EXPECT_EQ(box->convertToWorldSpace({0, 0}), Vec2(70, 30));
    // The inverse of the line above; it is compared with a tolerance because undoing the scale by
    // 3 may round.
    Vec2 back = box->convertToNodeSpace({70, 30});
    EXPECT_NEAR(back.x, 0, 1e-4);
    EXPECT_NEAR(back.y, 0, 1e-4);
}

TEST_F(SceneGraph, AScaledLayerScalesAboutTheWindowCentre) {
    // Layers are positioned by their lower-left corner and scale about their centre.
    engine::ScenePtr scene = runEmptyScene();
    auto layer = engine::Layer::create();
    scene->addChild(layer);
    EXPECT_EQ(layer->contentSize(), engine::Size(640, 1136));
    layer->setScale(0.5f);
    const Vec2 centre(320, 568);
    // The centre is the fixed point of the scale. The corner moves halfway towards it, 320 - 320 ×
    // 0.5 = 160 and 568 - 568 × 0.5 = 284, and the inverse gives (0 - 160) / 0.5 = -320.
    EXPECT_EQ(layer->convertToWorldSpace(centre), centre);
    EXPECT_EQ(layer->convertToWorldSpace({0, 0}), Vec2(160, 284));
    EXPECT_EQ(layer->convertToNodeSpace({0, 0}), Vec2(-320, -568));
    // A child at the window's lower-left corner in the layer is drawn a quarter of the way in.
    NodePtr child = Node::create();
    layer->addChild(child);
    // The position is added after the scaling and is not halved itself: 160 + 10 = 170.
    layer->setPosition(10, 0);
    EXPECT_EQ(child->convertToWorldSpace({0, 0}), Vec2(170, 284));
    EXPECT_EQ(layer->boundingBox(), engine::Rect(170, 284, 320, 568));
}

TEST_F(SceneGraph, MenusSitAtTheWindowCentre) {
    auto item = std::make_shared<engine::MenuItem>();
    item->setPosition(-100, 200);
    auto menu = engine::Menu::create({item});
    NodePtr holder = Node::create();
    holder->addChild(menu);
    // The holder stays at the origin, so the offset is from the centre (320, 568): 320 - 100 = 220
    // and 568 + 200 = 768.
    EXPECT_EQ(item->convertToWorldSpace({0, 0}), Vec2(220, 768));
}

}  // namespace
