/*
 * Builds the physics scene that a game layer runs in and finds the layer in it again by its tag.
 */
#include "game/GameLayer.h"

#include "engine/physics/Physics.h"
#include "engine/scene/Director.h"
#include "game/FieldLayout.h"

engine::ScenePtr GameLayer::makeScene(const std::shared_ptr<GameLayer>& layer) {
    auto scene = engine::Scene::createWithPhysics();
    float s = field::scale();
    // On a window 568 units high s is 0.5, so gravity becomes 750, in step with the halved layer.
    scene->physicsWorld()->setGravity(engine::Vec2(0, -1500 * s));
    layer->setScale(s);
    scene->addChild(layer, 0, kTag);
    return scene;
}

engine::ScenePtr GameLayer::createScene() { return makeScene(create()); }

std::shared_ptr<GameLayer> GameLayer::create() { return std::make_shared<GameLayer>(); }

// Null when the scene is null or the tagged child is not a GameLayer.
std::shared_ptr<GameLayer> GameLayer::fromScene(const engine::ScenePtr& scene) {
    return scene ? std::dynamic_pointer_cast<GameLayer>(scene->childByTag(kTag)) : nullptr;
}

void GameLayer::initCommon() {
    engine::Size win = field::window();
    initWithColor(engine::Color4{255, 255, 255, 255}, win.width, win.height);
    topView();
}
