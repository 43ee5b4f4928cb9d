#pragma once
// Rigid-body physics for a scene, over Box2D. Everything here is in world
// (scene) units: positions and sizes in design units, velocities in units per
// second, gravity in units per second squared. The conversion to metres stays
// inside this layer.
//
// A body is attached to a node (Node::setPhysicsBody). While the node is in a
// scene with a world, the body takes part in it: before each step a node that
// the game moved is moved in the world too, and after each step the node's
// position follows its body. Rotation is simulated but not shown.
//
// A body may also live without a node, in a world of its own that nobody
// draws (a game's rules played as data): it is placed with setPosition and
// added with PhysicsWorld::addBody, and its position is read back from it.

#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

#include "engine/base/Geometry.h"

namespace engine {

class Node;
class PhysicsWorld;

/// Density, restitution (bounciness; 1 = elastic) and friction of a shape.
struct PhysicsMaterial {
    float density = 0.1f;
    float restitution = 0.5f;
    float friction = 0.5f;
};

class PhysicsBody {
public:
    /// A circle of `radius` units centred on the node.
    static std::shared_ptr<PhysicsBody> createCircle(float radius, PhysicsMaterial material);
    /// A box of `size` units centred on the node.
    static std::shared_ptr<PhysicsBody> createBox(Size size, PhysicsMaterial material);
    ~PhysicsBody();

    /// Dynamic bodies move; static ones (dynamic false) stay put. Default dynamic.
    void setDynamic(bool dynamic);
    bool isDynamic() const { return dynamic_; }
    /// Whether the body may rotate (default true).
    void setRotationEnabled(bool enabled);
    /// Whether the world's gravity acts on this body (default true).
    void setGravityEnabled(bool enabled);
    bool isGravityEnabled() const { return gravity_; }
    /// Velocity in world units per second.
    void setVelocity(Vec2 v);
    Vec2 velocity() const;
    /// Where a body without a node is, in world units: set before it joins a
    /// world or between steps (a teleport), read at any time. A body with a
    /// node follows its node instead.
    void setPosition(Vec2 p);
    Vec2 position() const;
    /// Category and contact-test masks. A contact between A and B is reported to
    /// the world's contact listener only when (A.category & B.contactTest) and
    /// (B.category & A.contactTest) are both non-zero. Defaults: category all
    /// bits, contact test none.
    void setCategoryBitmask(uint32_t mask) { category_ = mask; }
    void setContactTestBitmask(uint32_t mask) { contactTest_ = mask; }
    uint32_t categoryBitmask() const { return category_; }
    uint32_t contactTestBitmask() const { return contactTest_; }
    /// Takes the body out of its world (it stays attached to its node but no
    /// longer moves or collides). Safe inside a contact callback (deferred).
    void removeFromWorld();
    /// The node the body is attached to, or nullptr.
    Node* node() const { return node_; }
    /// True while the body is part of a world.
    bool isInWorld() const;

    struct Impl;
    Impl& impl() { return *impl_; }

private:
    PhysicsBody();
    std::unique_ptr<Impl> impl_;
    Node* node_ = nullptr;
    bool dynamic_ = true, gravity_ = true;
    uint32_t category_ = 0xFFFFFFFFu, contactTest_ = 0;
    friend class Node;
    friend class PhysicsWorld;
};

/// A begin-contact event between two bodies.
struct PhysicsContact {
    PhysicsBody* a = nullptr;
    PhysicsBody* b = nullptr;
};

/// Decides whether a new contact collides (true) or the bodies pass through.
using ContactBeginListener = std::function<bool(PhysicsContact&)>;

class PhysicsWorld {
public:
    PhysicsWorld();
    ~PhysicsWorld();
    /// Gravity in world units per second squared (default none); may change at any time.
    void setGravity(Vec2 g);
    Vec2 gravity() const;
    /// Sets the listener for contacts that start touching (one listener per world).
    void setContactBeginListener(ContactBeginListener listener);
    /// Adds a body whose node is in this world's scene (Node does this itself).
    void addBody(PhysicsBody& body);
    /// Removes a body (deferred to the end of the step when called during one).
    void removeBody(PhysicsBody& body);
    /// Advances the simulation by dt seconds and moves the nodes to their bodies.
    void step(float dt);
    /// Number of bodies in the world.
    size_t bodyCount() const;

    struct Impl;

private:
    std::unique_ptr<Impl> impl_;
};

}  // namespace engine
