// The world: Box2D stepping, the node/body sync around each step, and the
// work that has to wait while Box2D is locked inside a step.

#include <algorithm>

#include "engine/physics/PhysicsInternal.h"
#include "engine/scene/Node.h"

// Box2D times every step, every island and every time-of-impact search with
// the system clock, for a profile (b2World::GetProfile) and statistics that the
// game never reads. With each free ball an island of its own, that is a few
// hundred clock reads a step: a quarter of a crowded stage's stepping. The
// program defines the library's timer as one that reads nothing, and the
// library's own calls bind to it (its definitions are exported and called
// through the symbol table). The page's Box2D, built for a platform it knows no
// clock of, already times nothing; these take the place of its own, which are
// the same. What the world does is unchanged: no step reads the time.
b2Timer::b2Timer() = default;
void b2Timer::Reset() {}
float b2Timer::GetMilliseconds() const { return 0.0f; }

namespace engine {

namespace {

// Box2D's usual iteration counts: accurate enough for stacks of balls.
constexpr int kVelocityIterations = 8;
constexpr int kPositionIterations = 3;

/// Where the node's anchor point lies in world space.
Vec2 nodeWorldPosition(const Node& node) {
    const Node* parent = node.parent();
    return parent ? parent->convertToWorldSpace(node.position()) : node.position();
}

/// Node positions to world space and back during one pass over the bodies.
/// The bodies of a field share their parent, so its world transform (and its
/// inverse) is worked out once for the run of bodies below it, not per body;
/// the results are the very ones nodeWorldPosition and convertToNodeSpace give.
class ParentTransforms {
public:
    Vec2 worldPosition(const Node& node) {
        const Node* parent = node.parent();
        return parent ? of(*parent).toWorld.apply(node.position()) : node.position();
    }
    /// `world` in the space of the node's parent (the node's position space).
    Vec2 positionFor(const Node& node, Vec2 world) {
        const Node* parent = node.parent();
        if (!parent) return world;
        Entry& e = of(*parent);
        if (!e.inverted) {
            e.toParent = e.toWorld.inverse();
            e.inverted = true;
        }
        return e.toParent.apply(world);
    }
    /// To call after moving a node with children: their transforms changed.
    void forget() { entry_.parent = nullptr; }

private:
    struct Entry {
        const Node* parent = nullptr;
        Affine toWorld, toParent;
        bool inverted = false;
    };
    Entry& of(const Node& parent) {
        if (entry_.parent != &parent) entry_ = Entry{&parent, parent.nodeToWorldTransform(), {}, false};
        return entry_;
    }
    Entry entry_;
};

template <typename T>
void eraseValue(std::vector<T>& list, const T& value) {
    list.erase(std::remove(list.begin(), list.end(), value), list.end());
}

void addOnce(std::vector<PhysicsBody*>& list, PhysicsBody* body) {
    if (std::find(list.begin(), list.end(), body) == list.end()) list.push_back(body);
}

}  // namespace

PhysicsWorld::Impl::Impl() { b2world.SetContactListener(&relay); }

PhysicsWorld::Impl::~Impl() {
    // The Box2D bodies go with b2world; the PhysicsBody objects outlive it
    // (nodes hold them), so they are told they are out of a world.
    for (PhysicsBody* body : bodies) {
        PhysicsBody::Impl& bi = body->impl();
        if (bi.b2) bi.storedVelocity = toUnits(bi.b2->GetLinearVelocity());
        bi.b2 = nullptr;
        bi.world = nullptr;
    }
    b2world.SetContactListener(nullptr);
}

void PhysicsWorld::Impl::createB2Body(PhysicsBody& body) {
    PhysicsBody::Impl& bi = body.impl();
    Vec2 position = body.node() ? nodeWorldPosition(*body.node()) : bi.storedPosition;

    b2BodyDef def;
    def.type = body.isDynamic() ? b2_dynamicBody : b2_staticBody;
    def.position = toMetres(position);
    if (body.isDynamic()) def.linearVelocity = toMetres(bi.storedVelocity);
    def.fixedRotation = !bi.rotation;
    def.gravityScale = body.isGravityEnabled() ? 1.0f : 0.0f;
    // A still ball may get gravity back at any time, so nothing sleeps.
    def.allowSleep = false;
    def.userData.pointer = reinterpret_cast<uintptr_t>(&body);
    bi.b2 = b2world.CreateBody(&def);

    addFixture(body);
    bi.syncedNodePosition = position;
}

void PhysicsWorld::Impl::addFixture(PhysicsBody& body) {
    PhysicsBody::Impl& bi = body.impl();
    b2CircleShape circle;
    b2PolygonShape box;
    b2FixtureDef fixture;
    if (bi.shape == PhysicsBody::Impl::Shape::Circle) {
        circle.m_radius = bi.radius / kUnitsPerMetre;
        fixture.shape = &circle;
    } else {
        box.SetAsBox(bi.box.width / 2 / kUnitsPerMetre, bi.box.height / 2 / kUnitsPerMetre);
        fixture.shape = &box;
    }
    fixture.density = bi.material.density;
    fixture.restitution = bi.material.restitution;
    fixture.friction = bi.material.friction;
    // Box2D's default makes bounces below 1 m/s (50 units/s) inelastic; balls
    // drifting sideways slowly must keep bouncing off the walls.
    fixture.restitutionThreshold = 0;
    bi.b2->CreateFixture(&fixture);
}

void PhysicsWorld::Impl::detach(PhysicsBody& body) {
    PhysicsBody::Impl& bi = body.impl();
    eraseValue(bodies, &body);
    eraseValue(pendingJoins, &body);
    eraseValue(pendingSettings, &body);
    if (bi.b2) {
        bi.storedVelocity = toUnits(bi.b2->GetLinearVelocity());
        bi.storedPosition = toUnits(bi.b2->GetPosition());
        if (stepping) {
            // Box2D is locked: orphan the Box2D body now, destroy it after the step.
            bi.b2->GetUserData().pointer = 0;
            graveyard.push_back(bi.b2);
        } else {
            b2world.DestroyBody(bi.b2);
        }
        bi.b2 = nullptr;
    }
    bi.world = nullptr;
}

void PhysicsWorld::Impl::applyMotionSettings(PhysicsBody& body) {
    PhysicsBody::Impl& bi = body.impl();
    if (!bi.b2) return;  // a deferred join picks the settings up itself
    if (stepping) {
        addOnce(pendingSettings, &body);
        return;
    }
    bi.b2->SetType(body.isDynamic() ? b2_dynamicBody : b2_staticBody);
    bi.b2->SetFixedRotation(!bi.rotation);
}

void PhysicsWorld::Impl::pushMovedNodes() {
    ParentTransforms transforms;  // nothing moves a node in this pass
    for (PhysicsBody* body : bodies) {
        PhysicsBody::Impl& bi = body->impl();
        if (!bi.b2 || !body->node()) continue;
        Vec2 position = transforms.worldPosition(*body->node());
        if (position == bi.syncedNodePosition) continue;
        bi.b2->SetTransform(toMetres(position), bi.b2->GetAngle());
        bi.syncedNodePosition = position;
    }
}

void PhysicsWorld::Impl::pullNodes() {
    ParentTransforms transforms;
    for (size_t i = 0; i < bodies.size(); ++i) {
        PhysicsBody* body = bodies[i];
        PhysicsBody::Impl& bi = body->impl();
        Node* node = body->node();
        // Static bodies never move; leaving their nodes alone avoids rounding drift.
        if (!bi.b2 || !node || !body->isDynamic()) continue;
        node->setPosition(transforms.positionFor(*node, toUnits(bi.b2->GetPosition())));
        bi.syncedNodePosition = transforms.worldPosition(*node);
        if (!node->children().empty()) transforms.forget();
    }
}

void PhysicsWorld::Impl::finishDeferred() {
    for (b2Body* orphan : graveyard) b2world.DestroyBody(orphan);
    graveyard.clear();
    std::vector<PhysicsBody*> joins = std::move(pendingJoins);
    pendingJoins.clear();
    for (PhysicsBody* body : joins) createB2Body(*body);
    std::vector<PhysicsBody*> settings = std::move(pendingSettings);
    pendingSettings.clear();
    for (PhysicsBody* body : settings) applyMotionSettings(*body);
}

PhysicsWorld::PhysicsWorld() : impl_(std::make_unique<Impl>()) {}

PhysicsWorld::~PhysicsWorld() = default;

void PhysicsWorld::setGravity(Vec2 g) {
    impl_->gravity = g;
    impl_->b2world.SetGravity(toMetres(g));
}

Vec2 PhysicsWorld::gravity() const { return impl_->gravity; }

void PhysicsWorld::setContactBeginListener(ContactBeginListener listener) {
    impl_->listener = listener ? std::make_shared<ContactBeginListener>(std::move(listener)) : nullptr;
}

void PhysicsWorld::addBody(PhysicsBody& body) {
    PhysicsBody::Impl& bi = body.impl();
    if (bi.world == impl_.get()) return;
    if (bi.world) bi.world->detach(body);
    bi.world = impl_.get();
    impl_->bodies.push_back(&body);
    if (impl_->stepping) {
        impl_->pendingJoins.push_back(&body);
    } else {
        impl_->createB2Body(body);
    }
}

void PhysicsWorld::removeBody(PhysicsBody& body) {
    if (body.impl().world == impl_.get()) impl_->detach(body);
}

void PhysicsWorld::step(float dt) {
    impl_->pushMovedNodes();
    impl_->stepping = true;
    impl_->b2world.Step(dt, kVelocityIterations, kPositionIterations);
    impl_->stepping = false;
    impl_->finishDeferred();
    impl_->pullNodes();
}

size_t PhysicsWorld::bodyCount() const { return impl_->bodies.size(); }

}  // namespace engine
