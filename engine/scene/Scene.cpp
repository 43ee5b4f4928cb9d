// Scenes: the roots of what the director shows.

#include "engine/scene/Scene.h"

#include "engine/physics/Physics.h"
#include "engine/scene/Director.h"

namespace engine {

Scene::Scene() {
    setContentSize(Director::instance().winSize());
    setAnchorPoint({0.5f, 0.5f});
    setIgnoreAnchorForPosition(true);
}

// Defined here, where the physics header is included: unique_ptr needs the complete PhysicsWorld
// to delete it, and Scene.h only forward-declares the class.
Scene::~Scene() = default;

std::shared_ptr<Scene> Scene::create() { return std::make_shared<Scene>(); }

std::shared_ptr<Scene> Scene::createWithPhysics() {
    auto scene = std::make_shared<Scene>();
    // Only this factory fills world_, so physicsWorld() stays null for scenes from create().
    scene->world_ = std::make_unique<PhysicsWorld>();
    return scene;
}

}  // namespace engine
