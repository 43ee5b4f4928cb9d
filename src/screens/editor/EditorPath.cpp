/*
 * Replays a stage in a throwaway physics world and samples where one ball goes. Fixed walls go in
 * first, then the balls with their launch velocities, and the world is stepped frame by frame
 * while the chosen ball's node is read. Nothing outlives the call but the returned points.
 */
#include "screens/editor/EditorPath.h"

#include <memory>

#include "engine/physics/Physics.h"
#include "engine/scene/Node.h"
#include "layout/FieldLayout.h"
#include "layout/FieldPhysics.h"

namespace {

constexpr float kFrame = 1.0f / 60.0f;

}  // namespace

std::vector<engine::Vec2> ballPath(const std::vector<BallDescription>& balls, size_t which, float seconds,
                                   int every) {
    // An index past the list or a step below 1 gives an empty path; the second check also keeps
    // `frame % every` from dividing by zero.
    std::vector<engine::Vec2> path;
    if (which >= balls.size() || every < 1) return path;
    // The world before the nodes: the nodes, and their bodies, go first.
    engine::PhysicsWorld world;
    world.setGravity(engine::Vec2(0, -field::kGravity));
    std::vector<engine::NodePtr> nodes;
    auto add = [&](engine::Vec2 at, std::shared_ptr<engine::PhysicsBody> body) {
        auto node = engine::Node::create();
        node->setPosition(at);
        node->setPhysicsBody(body);
        world.addBody(*body);
        nodes.push_back(node);
    };
    for (float x : field::kWallCentres) {
        auto wall = engine::PhysicsBody::createBox(field::kWallSize, field::kWallMaterial);
        wall->setDynamic(false);
        wall->setRotationEnabled(false);
        add(engine::Vec2(x, field::kHeight / 2), std::move(wall));
    }
    for (const BallDescription& ball : balls) {
        auto body = engine::PhysicsBody::createCircle(field::ballDiameter(ball.size) / 2, field::kBallMaterial);
        body->setDynamic(true);
        body->setRotationEnabled(true);
        body->setGravityEnabled(false);
        body->setVelocity(field::launchVelocity(ball));
        add(field::ballStart(ball), std::move(body));
    }
    // The two walls took nodes 0 and 1, so ball 0 is node 2; adding another body before the balls
    // would shift this.
    const engine::Node& tracked = *nodes[2 + which];
    // Adding 0.5 rounds to the nearest frame: 3 seconds give 180 frames, and with `every` 6 at
    // most 31 points, the start included.
    const int frames = static_cast<int>(seconds / kFrame + 0.5f);
    path.push_back(tracked.position());
    for (int frame = 1; frame <= frames; ++frame) {
        world.step(kFrame);
        if (frame % every == 0) path.push_back(tracked.position());
        if (tracked.position().y > field::kHeight + field::ballDiameter(balls[which].size) / 2) break;
    }
    return path;
}
