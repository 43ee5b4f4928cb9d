#pragma once
// A scene: the root of what the director shows; optionally with a physics world.

#include "engine/scene/Node.h"

namespace engine {

class PhysicsWorld;

class Scene : public Node {
public:
    /// A scene of the design size without physics.
    static std::shared_ptr<Scene> create();
    /// A scene of the design size with its own physics world.
    static std::shared_ptr<Scene> createWithPhysics();
    /// A scene of the design size, anchored at its centre, positioned by its
    /// lower-left corner.
    Scene();
    ~Scene() override;

    /// The physics world, or nullptr for a scene without one.
    PhysicsWorld* physicsWorld() const { return world_.get(); }

private:
    std::unique_ptr<PhysicsWorld> world_;
};

using ScenePtr = std::shared_ptr<Scene>;

}  // namespace engine
