// The stage editor draws the selected ball's path, three seconds of the whole
// stage's physics, for the fullest stage there is (81 balls) and for one of
// the size the built-in stages have. The editor plays at most a share of that
// physics a frame (EditorLayer::kPathBallStepsPerFrame) and draws the path as
// far as it goes, the rest in the next frames. What the editor's thread spends:
//   - "Fresh": a stage no call has seen or guessed (the physics itself): the
//     iteration is the whole path, frame by frame; "frames" is how many frames
//     it takes, "frame_ms" the most one frame spent on it (the mean over the
//     iterations of each one's longest frame: its first, which builds the world);
//   - "Dragging": a finger dragging the ball's speed handle a step per frame
//     at 60 frames a second, the path worked out at every step (the next step
//     is guessed and played on a worker between two frames);
//   - "SameStage": drawn again without a change, or for another ball of the
//     same stage (the run kept of that stage).

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <thread>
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

BallPath path(const std::vector<BallDescription>& balls, size_t which) {
    return ballPath(balls, which, EditorLayer::kPathSeconds, EditorLayer::kPathEvery,
                    EditorLayer::kPathBallStepsPerFrame);
}

void BM_EditorPathFresh(benchmark::State& state) {
    std::vector<BallDescription> balls = stage(static_cast<int>(state.range(0)));
    int call = 0;
    double frames = 0, longestFrames = 0;
    for (auto _ : state) {
        // Another ball's speed each time: no guess of a drag matches.
        const size_t changed = size_t(call) % balls.size();
        balls[changed].my = (balls[changed].my + 1 + call++ / int(balls.size())) % 11;
        double longestFrame = 0;
        for (bool complete = false; !complete;) {
            const auto start = std::chrono::steady_clock::now();
            const BallPath part = path(balls, balls.size() / 2);
            longestFrame = std::max(longestFrame, std::chrono::duration<double, std::milli>(
                                                      std::chrono::steady_clock::now() - start).count());
            complete = part.complete;
            ++frames;
            benchmark::DoNotOptimize(part);
        }
        longestFrames += longestFrame;
    }
    state.counters["frames"] = frames / double(state.iterations());
    state.counters["frame_ms"] = longestFrames / double(state.iterations());
}
BENCHMARK(BM_EditorPathFresh)->Arg(9)->Arg(81)->Unit(benchmark::kMillisecond);

void BM_EditorPathDragging(benchmark::State& state) {
    std::vector<BallDescription> balls = stage(static_cast<int>(state.range(0)));
    const size_t dragged = balls.size() / 2;
    int step = 0;
    for (auto _ : state) {
        // The handle moves on by one speed step, back and forth across the range.
        const int swing = step++ % 40;
        balls[dragged].mx = swing < 20 ? swing - 10 : 30 - swing;
        const auto start = std::chrono::steady_clock::now();
        benchmark::DoNotOptimize(path(balls, dragged));
        const auto spent = std::chrono::steady_clock::now() - start;
        state.SetIterationTime(std::chrono::duration<double>(spent).count());
        // The rest of the frame: the editor draws, the finger moves on.
        std::this_thread::sleep_until(start + std::chrono::microseconds(16667));
    }
}
// Two seconds of dragging: three sweeps across the speeds.
BENCHMARK(BM_EditorPathDragging)->Arg(9)->Arg(81)->UseManualTime()->Iterations(120)->Unit(benchmark::kMillisecond);

void BM_EditorPathSameStage(benchmark::State& state) {
    const std::vector<BallDescription> balls = stage(static_cast<int>(state.range(0)));
    size_t selected = 0;
    for (auto _ : state) {
        benchmark::DoNotOptimize(path(balls, selected));
        selected = (selected + 1) % balls.size();
    }
}
BENCHMARK(BM_EditorPathSameStage)->Arg(9)->Arg(81)->Unit(benchmark::kMicrosecond);

}  // namespace
