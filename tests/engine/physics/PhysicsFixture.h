#pragma once
// A headless director running a physics scene, and balls to put in it.

#include <gtest/gtest.h>

#include "engine/physics/Physics.h"
#include "engine/platform/Platform.h"
#include "engine/scene/Director.h"
#include "engine/scene/Scene.h"

namespace pomutest {

/// The material of the game's balls, without the gain in speed per bounce.
inline constexpr engine::PhysicsMaterial kElastic{0.1f, 1.0f, 0.0f};

class PhysicsScene : public ::testing::Test {
protected:
    void SetUp() override {
        engine::HeadlessPlatformOptions options;
        options.render = false;
        auto& director = engine::Director::instance();
        director.setPlatform(engine::createHeadlessPlatform(options));
        director.setDesignResolution({640, 1136}, engine::ResolutionPolicy::ExactFit);
        scene = engine::Scene::createWithPhysics();
        director.runWithScene(scene);
        frames(1);  // the scene is running from here on
    }
    void TearDown() override { engine::Director::reset(); }

    engine::PhysicsWorld& world() { return *scene->physicsWorld(); }

    /// Runs `n` frames of 1/60 s (one physics step each).
    void frames(int n) {
        for (int i = 0; i < n; ++i) engine::Director::instance().stepFrame();
    }

    /// A node with a circle body at `position` in `parent` (the scene by default).
    engine::NodePtr addBall(engine::Vec2 position, float radius = 30, engine::Node* parent = nullptr,
                            engine::PhysicsMaterial material = kElastic) {
        auto node = engine::Node::create();
        node->setPosition(position);
        node->setPhysicsBody(engine::PhysicsBody::createCircle(radius, material));
        (parent ? parent : scene.get())->addChild(node);
        return node;
    }

    /// A static wall box 200 × 3000 centred at x (the game's walls).
    engine::NodePtr addWall(float x) {
        auto node = engine::Node::create();
        node->setPosition(x, 568);
        auto body = engine::PhysicsBody::createBox({200, 3000}, {100, 1.0f, 0.0f});
        body->setDynamic(false);
        body->setRotationEnabled(false);
        node->setPhysicsBody(body);
        scene->addChild(node);
        return node;
    }

    engine::ScenePtr scene;
};

}  // namespace pomutest
