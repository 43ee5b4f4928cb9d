// The stage solver's unit of work: one attempt played headless from the size
// choice to its end (opening the stage afresh each time, as the solver does),
// and the headless game's frame rate while a stage of N balls rises.

#include <benchmark/benchmark.h>

#include <string>

#include "game/HeadlessGame.h"
#include "game/StageSimulation.h"

namespace {

// N balls in a row of columns, rising straight; a drop in the middle clears a few.
std::string risingRow(int balls) {
    std::string text = "px,py,mx,my,size\n";
    for (int i = 0; i < balls; ++i)
        text += std::to_string(1 + i % 9) + "," + std::to_string(i / 9) + ",0,0,5\n";
    return text;
}

HeadlessGameOptions options() {
    HeadlessGameOptions o;
    o.resourceDir = POMU_RESOURCE_DIR;
    return o;
}

// One attempt: open, choose, drop at x = 320 after 1 s, play to the end.
void BM_SimulateAttempt(benchmark::State& state) {
    HeadlessGame game(options());
    SimulationRequest request;
    request.source.kind = StageSource::Kind::LevelText;
    request.source.text = risingRow(int(state.range(0)));
    request.x = 320;
    request.at = 1;
    request.limit = 30;
    uint64_t frames = 0;
    for (auto _ : state) {
        SimulationOutcome outcome = simulateAttempt(game, request);
        benchmark::DoNotOptimize(outcome);
        frames += outcome.frames;
    }
    state.counters["frames/attempt"] = double(frames) / double(state.iterations());
    state.counters["frames/s"] = benchmark::Counter(double(frames), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_SimulateAttempt)->Arg(1)->Arg(4)->Arg(9)->Arg(18)->Unit(benchmark::kMillisecond);

// Frames of a running stage (balls rising, trails fading), render off.
void BM_HeadlessFrames(benchmark::State& state) {
    HeadlessGame game(options());
    game.setLevelText(5, risingRow(int(state.range(0))));
    game.openStage(5);
    game.chooseSize(1);
    game.step(30);  // balls in the field, trails at full length
    for (auto _ : state) game.step();
    state.counters["frames/s"] = benchmark::Counter(double(state.iterations()), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_HeadlessFrames)->Arg(1)->Arg(9)->Arg(18)->Iterations(120);

}  // namespace
