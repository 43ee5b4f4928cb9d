// The stage editor works out the selected ball's path again at every move of
// a finger dragging its handle: three seconds of the whole stage's physics.
// It must stay well inside one frame (16.7 ms) for the fullest stage there
// is, 81 balls, and for a stage of the size the built-in ones have.

#include <benchmark/benchmark.h>

#include <vector>

#include "screens/editor/EditorLayer.h"
#include "screens/editor/EditorPath.h"

namespace {

/// `count` balls on the grid, column by column, speeds varied.
std::vector<BallDescription> stage(int count) {
    std::vector<BallDescription> balls;
    for (int i = 0; i < count; ++i) balls.push_back({1 + i / 9, i % 9, (i * 7) % 21 - 10, (i * 3) % 11, i % 10});
    return balls;
}

void BM_EditorPath(benchmark::State& state) {
    const std::vector<BallDescription> balls = stage(static_cast<int>(state.range(0)));
    for (auto _ : state) {
        benchmark::DoNotOptimize(ballPath(balls, balls.size() / 2, EditorLayer::kPathSeconds, EditorLayer::kPathEvery));
    }
}
BENCHMARK(BM_EditorPath)->Arg(9)->Arg(81)->Unit(benchmark::kMillisecond);

}  // namespace
