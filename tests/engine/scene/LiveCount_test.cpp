// The process-wide count of live nodes: every kind of node counts from its
// construction to its destruction, on any thread, and a node kept alive by a
// callback that holds it stays counted until cleanup lets it go.

#include <gtest/gtest.h>

#include <thread>
#include <vector>

#include "engine/scene/Layer.h"
#include "engine/scene/Node.h"
#include "engine/scene/Scene.h"
#include "engine/scene/Sprite.h"

namespace {

using engine::Node;

TEST(NodeLiveCount, CountsEveryNodeUntilItIsGone) {
    const long long before = Node::liveCount();
    {
        auto scene = engine::Scene::create();
        auto layer = engine::Layer::create();
        layer->addChild(engine::Sprite::create());
        scene->addChild(layer);
        layer.reset();
        EXPECT_EQ(Node::liveCount(), before + 3);  // held by the scene alone
    }
    EXPECT_EQ(Node::liveCount(), before);
}

TEST(NodeLiveCount, NodesMadeOnManyThreadsAtOnceAreAllCounted) {
    const long long before = Node::liveCount();
    constexpr int kThreads = 4, kEach = 2000;
    std::vector<std::vector<engine::NodePtr>> made(kThreads);
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t)
        threads.emplace_back([&made, t] {
            for (int i = 0; i < kEach; ++i) made[t].push_back(Node::create());
            for (int i = 0; i < kEach / 2; ++i) made[t].pop_back();
        });
    for (std::thread& t : threads) t.join();
    EXPECT_EQ(Node::liveCount(), before + kThreads * kEach / 2);
    made.clear();
    EXPECT_EQ(Node::liveCount(), before);
}

TEST(NodeLiveCount, ANodeHeldByItsOwnTimerStaysUntilCleanup) {
    const long long before = Node::liveCount();
    auto node = Node::create();
    node->schedule("keep", [held = node](float) {});
    std::weak_ptr<Node> watch = node;
    node.reset();
    EXPECT_EQ(Node::liveCount(), before + 1);  // what a soak run reports as kept
    watch.lock()->cleanup();
    EXPECT_TRUE(watch.expired());
    EXPECT_EQ(Node::liveCount(), before);
}

}  // namespace
