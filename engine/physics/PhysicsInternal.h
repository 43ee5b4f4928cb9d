#pragma once
// Private to the physics layer: the Box2D state behind PhysicsBody and
// PhysicsWorld, and the conversion between world units and metres.

#include <box2d/box2d.h>

#include <unordered_set>
#include <vector>

#include "engine/physics/Physics.h"

namespace engine {

/// World units per Box2D metre. Box2D is tuned for objects of 0.1 to 10 m;
/// balls of 20 to 60 units and speeds of a few hundred units per second fit.
inline constexpr float kUnitsPerMetre = 50.0f;

/// World units to Box2D metres (positions, velocities, accelerations alike).
inline b2Vec2 toMetres(Vec2 v) { return {v.x / kUnitsPerMetre, v.y / kUnitsPerMetre}; }
/// Box2D metres back to world units.
inline Vec2 toUnits(b2Vec2 v) { return {v.x * kUnitsPerMetre, v.y * kUnitsPerMetre}; }

struct PhysicsBody::Impl {
    enum class Shape { Circle, Box };
    Shape shape = Shape::Circle;
    float radius = 0;  // circle, in units
    Size box;          // box, in units
    PhysicsMaterial material;
    bool rotation = true;
    /// The velocity while the body is out of a world (kept for when it joins).
    Vec2 storedVelocity;
    /// The position of a body without a node while it is out of a world.
    Vec2 storedPosition;
    /// The world the body belongs to, or nullptr.
    PhysicsWorld::Impl* world = nullptr;
    /// Its Box2D body; nullptr while out of a world or while joining is deferred.
    b2Body* b2 = nullptr;
    /// The node's world position right after the last sync, to notice the game
    /// moving the node between steps.
    Vec2 syncedNodePosition;
};

/// Hands Box2D's contact events to the world (defined in PhysicsContacts.cpp).
class ContactRelay final : public b2ContactListener {
public:
    explicit ContactRelay(PhysicsWorld::Impl& world) : world_(world) {}
    void BeginContact(b2Contact* contact) override;
    void EndContact(b2Contact* contact) override;
    void PreSolve(b2Contact* contact, const b2Manifold* oldManifold) override;

private:
    PhysicsWorld::Impl& world_;
};

struct PhysicsWorld::Impl {
    Impl();
    ~Impl();

    /// Puts the body into Box2D at its node's position, with its stored settings.
    void createB2Body(PhysicsBody& body);
    /// Gives the Box2D body its shape and material.
    void addFixture(PhysicsBody& body);
    /// Takes a body out (at once, or after the step while one runs).
    void detach(PhysicsBody& body);
    /// Applies body type and rotation to Box2D (after the step while one runs).
    void applyMotionSettings(PhysicsBody& body);
    /// Teleports bodies whose nodes the game moved since the last step.
    void pushMovedNodes();
    /// Moves every node to its body after a step.
    void pullNodes();
    /// Carries out what was asked for during the step.
    void finishDeferred();

    b2World b2world{b2Vec2(0, 0)};
    /// Gravity as the game set it (kept in units so it reads back exactly).
    Vec2 gravity;
    ContactRelay relay{*this};
    /// Shared, so a contact holds the listener it runs without copying it (a
    /// listener replacing itself must not destroy the running call).
    std::shared_ptr<ContactBeginListener> listener;
    /// Bodies in the world, in the order they joined (stepping is deterministic).
    std::vector<PhysicsBody*> bodies;
    /// True while Box2D is stepping: Box2D bodies may not be created or destroyed.
    bool stepping = false;
    std::vector<PhysicsBody*> pendingJoins;
    std::vector<PhysicsBody*> pendingSettings;
    /// Box2D bodies of removed bodies, destroyed once the step is over.
    std::vector<b2Body*> graveyard;
    /// Contacts the listener refused; kept disabled until they end.
    std::unordered_set<b2Contact*> refused;
};

}  // namespace engine
