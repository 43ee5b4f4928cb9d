// Stepping a world of N balls bouncing between two walls, as a stage does:
// balls without gravity, elastic, no friction, pushing each other about.

#include <benchmark/benchmark.h>

#include <memory>
#include <random>
#include <vector>

#include "engine/physics/Physics.h"
#include "engine/scene/Node.h"

namespace {

using engine::Node;
using engine::PhysicsBody;
using engine::PhysicsWorld;

constexpr int kStepsPerRun = 120;  // two seconds of play
constexpr engine::PhysicsMaterial kBall{0.1f, 1.001f, 0.0f};
constexpr engine::PhysicsMaterial kWall{100.0f, 1.0f, 0.0f};

/// A field layer with two walls and `count` balls in a grid, in `world`.
struct Field {
    // The gravity set here moves nothing: the walls are not dynamic and every ball switches
    // gravity off for itself.
    Field(PhysicsWorld& world, int count) : layer(Node::create()) {
        world.setGravity({0, -1500});
        // The walls are 200 wide, so centres at -100 and 740 put their inner faces at x = 0 and x
        // = 640.
        for (float x : {-100.0f, 740.0f}) {
            auto body = PhysicsBody::createBox({200, 3000}, kWall);
            body->setDynamic(false);
            add(world, {x, 568}, body);
        }
        // The fixed seed gives each iteration the same starting speeds, from -200 to 200 per axis
        // in steps of 40, so runs stay comparable.
        std::mt19937 random(7);
        std::uniform_int_distribution<int> step(-5, 5);
        const int columns = 9;
        for (int i = 0; i < count; ++i) {
            auto body = PhysicsBody::createCircle(20, kBall);
            body->setGravityEnabled(false);
            body->setContactTestBitmask(1);
            body->setVelocity({step(random) * 40.0f, step(random) * 40.0f});
            // Centres 70 apart leave 30 between balls of radius 20, so none overlap at the start;
            // ball 80 sits in column 8, row 8, at (600, 660).
            add(world, {40.0f + 70 * (i % columns), 100.0f + 70 * (i / columns)}, body);
        }
    }
    void add(PhysicsWorld& world, engine::Vec2 position, std::shared_ptr<PhysicsBody> body) {
        auto node = Node::create();
        node->setPosition(position);
        node->setPhysicsBody(body);
        layer->addChild(node);
        world.addBody(*body);
    }
    engine::NodePtr layer;
};

void BM_StepBallsBetweenWalls(benchmark::State& state) {
    const int balls = static_cast<int>(state.range(0));
    int64_t contacts = 0;
    for (auto _ : state) {
        // Building and tearing down the world stay outside the timing; only the 120 steps count.
        state.PauseTiming();
        auto world = std::make_unique<PhysicsWorld>();
        auto field = std::make_unique<Field>(*world, balls);
        world->setContactBeginListener([&](engine::PhysicsContact&) {
            ++contacts;
            return true;
        });
        state.ResumeTiming();
        for (int i = 0; i < kStepsPerRun; ++i) world->step(1.0f / 60.0f);
        state.PauseTiming();
        // The field goes before the world, so its nodes are released while the world their bodies
        // were added to still exists.
        field.reset();
        world.reset();
        state.ResumeTiming();
    }
    // An item is one world step, whatever the number of balls.
    state.SetItemsProcessed(state.iterations() * kStepsPerRun);
    state.counters["contacts/run"] =
        benchmark::Counter(static_cast<double>(contacts) / static_cast<double>(state.iterations()));
}

BENCHMARK(BM_StepBallsBetweenWalls)->Arg(10)->Arg(40)->Arg(81)->Unit(benchmark::kMicrosecond);

}  // namespace
