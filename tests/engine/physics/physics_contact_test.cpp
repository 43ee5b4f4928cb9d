// The contact-begin listener: who is reported, refusing a contact, and
// changing or removing bodies from inside the callback.

#include "engine/scene/Node.h"
#include "tests/engine/physics/PhysicsFixture.h"

namespace pomutest {
namespace {

using engine::Node;
using engine::NodePtr;
using engine::PhysicsBody;
using engine::PhysicsContact;

/// Two balls of radius 30 heading at each other at 300 units/s; they touch
/// after about 14 frames and, passing through, overlap for about 12.
class HeadOn : public PhysicsScene {
protected:
    void SetUp() override {
        PhysicsScene::SetUp();
        world().setGravity({0, -1500});
        left = addBall({200, 500});
        right = addBall({400, 500});
        for (auto& [ball, vx] : {std::pair{left, 300.0f}, std::pair{right, -300.0f}}) {
            ball->physicsBody()->setGravityEnabled(false);
            ball->physicsBody()->setVelocity({vx, 0});
        }
    }
    /// True when the contact is between the two balls, in either order.
    bool isBetweenBalls(const PhysicsContact& c, PhysicsBody* a, PhysicsBody* b) const {
        return (c.a == a && c.b == b) || (c.a == b && c.b == a);
    }
    NodePtr left, right;
};

struct MaskCase {
    const char* name;
    uint32_t leftTest, rightCategory, rightTest;
    bool answer;
    int reports;
    bool passThrough;
};

void PrintTo(const MaskCase& c, std::ostream* os) { *os << c.name; }

class ContactMasks : public HeadOn, public ::testing::WithParamInterface<MaskCase> {};

TEST_P(ContactMasks, ReportOnlyWhenBothAskAndPassOnlyWhenRefused) {
    const MaskCase& c = GetParam();
    PhysicsBody* a = left->physicsBody();
    PhysicsBody* b = right->physicsBody();
    a->setContactTestBitmask(c.leftTest);
    b->setCategoryBitmask(c.rightCategory);
    b->setContactTestBitmask(c.rightTest);
    int reports = 0;
    world().setContactBeginListener([&](PhysicsContact& contact) {
        EXPECT_TRUE(isBetweenBalls(contact, a, b));
        ++reports;
        return c.answer;
    });

    frames(60);
    EXPECT_EQ(reports, c.reports);
    if (c.passThrough) {
        EXPECT_GT(left->position().x, 450);
        EXPECT_NEAR(a->velocity().x, 300, 1e-2f);
    } else {
        EXPECT_LT(left->position().x, 300);
        EXPECT_NEAR(a->velocity().x, -300, 3.0f);
    }
}

INSTANTIATE_TEST_SUITE_P(
    Cases, ContactMasks,
    ::testing::Values(MaskCase{"bothAskAndCollide", 1, ~0u, 1, true, 1, false},
                      MaskCase{"bothAskAndRefuse", 1, ~0u, 1, false, 1, true},
                      MaskCase{"onlyOneAsks", 1, ~0u, 0, false, 0, false},
                      MaskCase{"categoryNotTested", 1, 2, 1, false, 0, false}),
    [](const auto& info) { return std::string(info.param.name); });

// The game turns a touched ball's gravity on from inside the callback.
TEST_F(HeadOn, GravitySwitchedInTheCallbackTakesEffect) {
    PhysicsBody* b = right->physicsBody();
    left->physicsBody()->setContactTestBitmask(1);
    b->setContactTestBitmask(1);
    world().setContactBeginListener([&](PhysicsContact&) {
        b->setGravityEnabled(true);
        return true;
    });
    frames(60);
    EXPECT_TRUE(b->isGravityEnabled());
    EXPECT_LT(b->velocity().y, -500);
}

enum class Removal { FromWorld, NodeFromScene };

void PrintTo(Removal r, std::ostream* os) { *os << (r == Removal::FromWorld ? "fromWorld" : "nodeFromScene"); }

class RemovalInCallback : public HeadOn, public ::testing::WithParamInterface<Removal> {};

// Removing a body (or freeing its node) mid-step is deferred: nothing dangles,
// and the other ball no longer hits it.
TEST_P(RemovalInCallback, IsSafeAndTheOtherBallGoesOn) {
    PhysicsBody* a = left->physicsBody();
    PhysicsBody* b = right->physicsBody();
    a->setContactTestBitmask(1);
    b->setContactTestBitmask(1);
    int reports = 0;
    NodePtr removed = left;
    if (GetParam() == Removal::NodeFromScene) left.reset();  // the scene holds the last reference
    world().setContactBeginListener([&](PhysicsContact& contact) {
        ++reports;
        PhysicsBody* gone = contact.a == b ? contact.b : contact.a;
        if (GetParam() == Removal::FromWorld) {
            gone->removeFromWorld();
        } else {
            NodePtr node = gone->node()->self();
            removed.reset();
            node->removeFromParent();
            node.reset();  // the ball and its body are freed here, mid-step
        }
        return true;
    });

    frames(60);
    EXPECT_EQ(reports, 1);
    EXPECT_EQ(world().bodyCount(), 1u);
    EXPECT_NEAR(b->velocity().x, -300, 1e-2f);
    EXPECT_LT(right->position().x, 150);
}

INSTANTIATE_TEST_SUITE_P(Ways, RemovalInCallback,
                         ::testing::Values(Removal::FromWorld, Removal::NodeFromScene),
                         [](const auto& info) { return ::testing::PrintToString(info.param); });

}  // namespace
}  // namespace pomutest
