// Bodies moving under gravity, keeping their velocity, bouncing between walls,
// and following the nodes the game moves.

#include <cmath>

#include "engine/scene/Node.h"
#include "tests/engine/physics/PhysicsFixture.h"

namespace pomutest {
namespace {

using engine::Node;
using engine::Vec2;

// Steps a headless physics scene frame by frame and compares the balls' velocities and positions
// with values worked out by hand. A test puts balls, and sometimes walls, into the scene, runs
// frames, then reads the node for the position and its body for the velocity. The expected values
// count on one physics step of kDt per frame, so 60 frames are one second. Several tests run one
// frame first and measure from there, which keeps the first step out of the sums.
constexpr float kDt = 1.0f / 60.0f;
constexpr float kG = 1500.0f;

// A node's position is in its parent's space, so it goes through the parent to reach world units.
// A node without a parent has nothing to convert.
Vec2 worldPosition(const Node& node) {
    return node.parent() ? node.parent()->convertToWorldSpace(node.position()) : node.position();
}

struct ParentCase {
    const char* name;
    float scale;
    Vec2 offset;
};

void PrintTo(const ParentCase& c, std::ostream* os) { *os << c.name; }

class FreeFall : public PhysicsScene, public ::testing::WithParamInterface<ParentCase> {};

// The fall is measured in world units whatever the ball's parent is scaled
// or moved by, as the game's field layer is.
TEST_P(FreeFall, FollowsHalfGTSquared) {
    world().setGravity({0, -kG});
    auto parent = Node::create();
    parent->setScale(GetParam().scale);
    parent->setPosition(GetParam().offset);
    scene->addChild(parent);
    // The position is in the parent's units: under scaledLayer the ball starts at (300 · 0.5 +
    // 100, 1200 · 0.5 - 40) = (250, 560) in the world.
    auto ball = addBall({300, 1200}, 25, parent.get());
    frames(1);
    Vec2 start = worldPosition(*ball);
    // Read after the first step, so any speed that step gave the ball is part of the formula
    // below.
    Vec2 v0 = ball->physicsBody()->velocity();

    const int n = 60;
    frames(n);
    float t = n * kDt;
    Vec2 now = worldPosition(*ball);
    // With 60 frames t is 1 s, so gravity accounts for a drop of 750 units, and the 2 % tolerance
    // below allows 15.
    float expected = start.y + v0.y * t - 0.5f * kG * t * t;
    // Box2D integrates semi-implicitly: off by g·dt·t/2 (12.5 units here).
    EXPECT_NEAR(now.y, expected, 0.02f * 0.5f * kG * t * t);
    EXPECT_NEAR(now.x, start.x, 1e-3f);
    // Velocity is a plain sum of g·dt over the steps, without the position's integration error, so
    // 1.5 units/s of tolerance is enough.
    EXPECT_NEAR(ball->physicsBody()->velocity().y, v0.y - kG * t, 0.001f * kG * t);
}

INSTANTIATE_TEST_SUITE_P(Parents, FreeFall,
                         ::testing::Values(ParentCase{"scene", 1.0f, {0, 0}},
                                           ParentCase{"scaledLayer", 0.5f, {100, -40}},
                                           ParentCase{"enlargedLayer", 1.6f, {-200, -900}}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(PhysicsScene, BallWithoutGravityKeepsItsVelocity) {
    world().setGravity({0, -kG});
    auto ball = addBall({100, 900});
    ball->physicsBody()->setGravityEnabled(false);
    ball->physicsBody()->setVelocity({120, -80});
    frames(1);
    Vec2 start = ball->position();

    // 300 frames are the 5 seconds used below: the ball should move by (600, -400).
    frames(300);
    EXPECT_NEAR(ball->physicsBody()->velocity().x, 120, 1e-2f);
    EXPECT_NEAR(ball->physicsBody()->velocity().y, -80, 1e-2f);
    EXPECT_NEAR(ball->position().x, start.x + 120 * 5, 0.5f);
    EXPECT_NEAR(ball->position().y, start.y - 80 * 5, 0.5f);
}

// A ball that sat still for seconds must still wake up when gravity comes on.
TEST_F(PhysicsScene, StillBallFallsOnceItsGravityIsSwitchedOn) {
    world().setGravity({0, -kG});
    auto ball = addBall({320, 600});
    ball->physicsBody()->setGravityEnabled(false);
    // Three seconds at rest is well past the half second after which Box2D may put a body to
    // sleep.
    frames(180);
    EXPECT_NEAR(ball->position().y, 600, 1e-3f);

    ball->physicsBody()->setGravityEnabled(true);
    frames(30);
    EXPECT_NEAR(ball->physicsBody()->velocity().y, -kG * 0.5f, 1.0f);
    // Half a second of fall covers about 0.5 · 1500 · 0.25 = 188 units, so 100 is a loose lower
    // bound.
    EXPECT_LT(ball->position().y, 600 - 100);
}

TEST_F(PhysicsScene, WorldGravityChangesWhileRunning) {
    world().setGravity({0, -kG});
    auto ball = addBall({320, 1000});
    frames(30);
    float vFalling = ball->physicsBody()->velocity().y;
    EXPECT_LT(vFalling, -600);

    world().setGravity({0, 0});
    EXPECT_EQ(world().gravity(), Vec2(0, 0));
    frames(30);
    EXPECT_NEAR(ball->physicsBody()->velocity().y, vFalling, 1e-2f);

    // Positive y is up, so this slows the fall: half a second at 600 adds 300 to the velocity.
    world().setGravity({0, 600});
    frames(30);
    EXPECT_NEAR(ball->physicsBody()->velocity().y, vFalling + 600 * 0.5f, 0.5f);
}

class WallBounce : public PhysicsScene, public ::testing::WithParamInterface<float> {};

// Stage balls bounce between the side walls forever, even slow ones.
TEST_P(WallBounce, KeepsHorizontalSpeed) {
    const float speed = GetParam();
    world().setGravity({0, -kG});
    // The walls are 200 wide, so their inner faces lie at x = 0 and x = 640. A ball of radius 30
    // can then have its centre between 30 and 610, the limits asserted below with 2 units of
    // slack.
    auto left = addWall(-100);
    auto right = addWall(740);
    auto ball = addBall({320, 568});
    ball->physicsBody()->setGravityEnabled(false);
    ball->physicsBody()->setVelocity({speed, 0});

    int bounces = 0;
    float lastVx = speed;
    // The cap only stops a ball that never bounces. At 40 units/s three bounces take 290 + 580 +
    // 580 = 1450 units, about 2175 frames; at 600 units/s about 145.
    for (int frame = 0; frame < 4000 && bounces < 3; ++frame) {
        frames(1);
        float vx = ball->physicsBody()->velocity().x;
        // A bounce shows as a change of sign in vx between two frames.
        if ((vx > 0) != (lastVx > 0)) ++bounces;
        lastVx = vx;
        ASSERT_GT(ball->position().x, 30 - 2.0f);
        ASSERT_LT(ball->position().x, 610 + 2.0f);
    }
    EXPECT_EQ(bounces, 3);
    EXPECT_NEAR(std::fabs(ball->physicsBody()->velocity().x), speed, 0.03f * speed);
    EXPECT_NEAR(ball->physicsBody()->velocity().y, 0, 0.01f * speed);
    // Static bodies stay exactly where they were put.
    EXPECT_EQ(left->position(), Vec2(-100, 568));
    EXPECT_EQ(right->position(), Vec2(740, 568));
}

INSTANTIATE_TEST_SUITE_P(Speeds, WallBounce, ::testing::Values(40.0f, 600.0f));

TEST_F(PhysicsScene, NodeMovedByTheGameMovesItsBody) {
    auto layer = Node::create();
    layer->setScale(0.5f);
    scene->addChild(layer);
    auto ball = addBall({200, 200}, 30, layer.get());
    ball->physicsBody()->setVelocity({60, 0});
    frames(10);

    ball->setPosition(800, 1400);  // layer space: (400, 700) in the world
    frames(1);
    Vec2 world = worldPosition(*ball);
    // The new position is taken over first, then the step moves the body by 60 · kDt = 1 world
    // unit, to 401. Velocity is in world units, not scaled by the layer.
    EXPECT_NEAR(world.x, 400 + 60 * kDt, 0.01f);
    // No gravity is set in this test, so y stays at 700 only if a new world pulls nothing down.
    EXPECT_NEAR(world.y, 700, 0.01f);
    EXPECT_NEAR(ball->physicsBody()->velocity().x, 60, 1e-3f);
}

// A velocity set before the body joins a world is applied when it joins; a
// removed body keeps its velocity and shape and can join again.
TEST_F(PhysicsScene, BodyKeepsItsStateOutsideTheWorld) {
    auto body = engine::PhysicsBody::createCircle(20, kElastic);
    body->setVelocity({30, 45});
    EXPECT_EQ(body->velocity(), Vec2(30, 45));
    EXPECT_FALSE(body->isInWorld());

    auto ball = Node::create();
    ball->setPosition(100, 100);
    ball->setPhysicsBody(body);
    scene->addChild(ball);
    // Adding the node to the running scene is enough to join the world; no frame has to pass.
    EXPECT_TRUE(body->isInWorld());
    EXPECT_EQ(world().bodyCount(), 1u);
    frames(60);
    EXPECT_NEAR(ball->position().x, 100 + 30, 0.5f);
    EXPECT_NEAR(ball->position().y, 100 + 45, 0.5f);

    body->removeFromWorld();
    EXPECT_FALSE(body->isInWorld());
    EXPECT_EQ(world().bodyCount(), 0u);
    // Without its body in the world the node must stay here, although the body still reports its
    // velocity.
    Vec2 stopped = ball->position();
    frames(30);
    EXPECT_EQ(ball->position(), stopped);
    EXPECT_NEAR(body->velocity().x, 30, 1e-3f);

    world().addBody(*body);
    frames(60);
    // The second start sets no velocity: the 30 units come from the one kept while the body was
    // outside.
    EXPECT_NEAR(ball->position().x, stopped.x + 30, 0.5f);

    // Taking the node out of the scene takes its body out of the world too. The local pointer
    // keeps the body alive for the checks.
    ball->removeFromParent();
    EXPECT_FALSE(body->isInWorld());
    EXPECT_EQ(world().bodyCount(), 0u);
}

// A body without a node, in a world its owner steps: placed before it joins,
// moving with its velocity, teleported between steps, and keeping its place
// when it leaves the world.
TEST(NodelessBody, IsPlacedMovedAndReadBack) {
    engine::PhysicsWorld world;
    auto body = engine::PhysicsBody::createCircle(20, kElastic);
    body->setPosition({100, 200});
    body->setVelocity({60, 0});
    EXPECT_EQ(body->position(), Vec2(100, 200));
    world.addBody(*body);
    for (int i = 0; i < 60; ++i) world.step(kDt);
    EXPECT_NEAR(body->position().x, 160, 0.5f);
    EXPECT_NEAR(body->position().y, 200, 1e-3f);
    body->setPosition({-300, 50});
    world.step(kDt);
    EXPECT_NEAR(body->position().x, -300 + 60 * kDt, 0.01f);
    EXPECT_NEAR(body->position().y, 50, 1e-3f);
    body->removeFromWorld();
    const Vec2 left = body->position();
    EXPECT_NEAR(left.x, -300 + 60 * kDt, 0.01f);
    world.step(kDt);
    EXPECT_EQ(body->position(), left);
}

}  // namespace
}  // namespace pomutest
