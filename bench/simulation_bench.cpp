// The stage solver's unit of work: one attempt played on the model from the
// size choice to its end (a new attempt each time, as the solver plays them),
// and the headless game screen's frame rate while a stage of N balls rises.
// On the heaviest stage the attempt's simulated seconds per second of one
// core are set beside a bare b2World stepping the same bodies for as many
// frames.

#include <benchmark/benchmark.h>

#include <cmath>
#include <string>

#include "fixtures/BenchStage.h"
#include "play/PlayDrop.h"
#include "screens/game/HeadlessGame.h"
#include "stagedoc/LevelFile.h"

namespace {

// N balls in a row of columns, rising straight; a drop in the middle clears a few.
std::string risingRow(int balls) {
    std::string text = "px,py,mx,my,size\n";
    for (int i = 0; i < balls; ++i) {
        text += std::to_string(1 + i % 9);
        text += ',';
        text += std::to_string(i / 9);
        text += ",0,0,5\n";
    }
    return text;
}

HeadlessGameOptions options() { return benchstage::gameOptions(); }

// One attempt: choose, drop at x = 320 after 1 s, play to the end.
void BM_SimulateAttempt(benchmark::State& state) {
    const AttemptStage stage = AttemptStage::numbered(5, readLevelText(risingRow(int(state.range(0)))).balls);
    const Drop drop{1, 320, 1};
    uint64_t frames = 0;
    for (auto _ : state) {
        PlayedDrop played = playDrop(stage, drop, 30);
        benchmark::DoNotOptimize(played);
        frames += played.frames;
    }
    state.counters["frames/attempt"] = double(frames) / double(state.iterations());
    state.counters["frames/s"] = benchmark::Counter(double(frames), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_SimulateAttempt)->Arg(1)->Arg(4)->Arg(9)->Arg(18)->Unit(benchmark::kMillisecond);

// Frames of a running stage (balls rising), render off: no trails, as nothing is drawn.
void BM_HeadlessFrames(benchmark::State& state) {
    HeadlessGame game(options());
    game.setLevelText(5, risingRow(int(state.range(0))));
    game.openStage(5);
    game.chooseSize(1);
    game.step(30);  // balls in the field
    for (auto _ : state) game.step();
    state.counters["frames/s"] = benchmark::Counter(double(state.iterations()), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_HeadlessFrames)->Arg(1)->Arg(9)->Arg(18)->Iterations(120);

// One attempt on the heaviest stage as sim and solve play it (the drop in the
// middle after 1 s), then the bare world for the same frames with the drop in
// the same frame; both on this thread's CPU clock, in the same iteration.
void BM_SimulateHeaviestAttempt(benchmark::State& state) {
    const AttemptStage stage = AttemptStage::numbered(51, benchstage::heaviestBalls());
    const Drop drop{benchstage::kSizeTag, 320, 1};
    // The lift comes in the frame playDrop gives it: at `at`, the press one frame before.
    const uint64_t dropFrame = uint64_t(std::llround(drop.at * 60));
    double gameSeconds = 0, rawSeconds = 0, simulated = 0;
    uint64_t frames = 0;
    for (auto _ : state) {
        double start = benchstage::threadSeconds();
        const PlayedDrop played = playDrop(stage, drop, 30);
        const double attemptSeconds = benchstage::threadSeconds() - start;
        gameSeconds += attemptSeconds;
        state.SetIterationTime(attemptSeconds);  // the reported time: the model's attempt
        simulated += double(played.frames) / 60;
        frames = played.frames;

        start = benchstage::threadSeconds();
        rawstage::RawStageWorld raw(benchstage::heaviestBalls(), benchstage::kHeldSize);
        for (uint64_t frame = 0; frame < played.frames; ++frame) {
            if (frame == dropFrame) raw.drop(drop.x);
            raw.step();
        }
        rawSeconds += benchstage::threadSeconds() - start;
    }
    state.counters["sim_s/cpu_s"] = simulated / gameSeconds;
    state.counters["box2d_sim_s/cpu_s"] = simulated / rawSeconds;
    state.counters["ratio"] = rawSeconds / gameSeconds;  // of the rates: model / bare Box2D
    state.counters["frames/attempt"] = double(frames);
}
BENCHMARK(BM_SimulateHeaviestAttempt)->Iterations(30)->UseManualTime()->Unit(benchmark::kMillisecond);

}  // namespace
