// Adding children to one node: N sprites added under one parent, its child
// list read after every add (as the running scene's lookups and drawing read
// it), for 1 000 and 10 000 children, all of one z-order (the balls of a
// stage) or every other one below the rest (trails among balls). The list
// stays sorted as children come instead of being sorted again per add.

#include <benchmark/benchmark.h>

#include <vector>

#include "engine/scene/Node.h"
#include "engine/scene/Sprite.h"

namespace {

void BM_AddChildren(benchmark::State& state) {
    const int count = static_cast<int>(state.range(0));
    const bool alternating = state.range(1) == 1;
    for (auto _ : state) {
        state.PauseTiming();
        engine::NodePtr parent = engine::Node::create();
        std::vector<engine::SpritePtr> sprites;
        for (int i = 0; i < count; ++i) sprites.push_back(engine::Sprite::create());
        state.ResumeTiming();
        for (size_t i = 0; i < sprites.size(); ++i) {
            parent->addChild(sprites[i], alternating && i % 2 ? 19 : 20);
            benchmark::DoNotOptimize(parent->children().size());
        }
        state.PauseTiming();
        parent->removeAllChildren(true);
        state.ResumeTiming();
    }
    state.SetLabel(alternating ? "every other one below" : "one z-order");
}
BENCHMARK(BM_AddChildren)
    ->Args({1'000, 0})
    ->Args({10'000, 0})
    ->Args({1'000, 1})
    ->Args({10'000, 1})
    ->Unit(benchmark::kMillisecond);

}  // namespace
