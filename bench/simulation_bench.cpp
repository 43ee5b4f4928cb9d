// The stage solver's unit of work: one attempt played headless from the size
// choice to its end (opening the stage afresh each time, as the solver does),
// and the headless game's frame rate while a stage of N balls rises. On the
// heaviest stage the attempt's simulated seconds per second of one core are
// set beside a bare b2World stepping the same bodies for as many frames.

#include <benchmark/benchmark.h>

#include <cmath>
#include <string>

#include "fixtures/BenchStage.h"
#include "screens/game/HeadlessGame.h"
#include "screens/game/StageSimulation.h"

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
    HeadlessGame game(options());
    SimulationRequest request;
    request.source.kind = StageSource::Kind::Document;
    request.source.text = benchstage::heaviestDocument();
    request.sizeTag = benchstage::kSizeTag;
    request.x = 320;
    request.at = 1;
    request.limit = 30;
    // The lift comes in the frame simulateAttempt gives it: at `at`, the press one frame before.
    const uint64_t dropFrame = uint64_t(std::llround(request.at * 60));
    double gameSeconds = 0, rawSeconds = 0, simulated = 0, openingSeconds = 0;
    uint64_t frames = 0;
    for (auto _ : state) {
        double start = benchstage::threadSeconds();
        SimulationOutcome outcome = simulateAttempt(game, request);
        const double attemptSeconds = benchstage::threadSeconds() - start;
        gameSeconds += attemptSeconds;
        state.SetIterationTime(attemptSeconds);  // the reported time: the game's attempt
        if (!outcome.error.empty()) {
            state.SkipWithError(outcome.error.c_str());
            return;
        }
        simulated += outcome.seconds;
        frames = outcome.frames;

        start = benchstage::threadSeconds();
        rawstage::RawStageWorld raw(benchstage::heaviestBalls(), benchstage::kHeldSize);
        for (uint64_t frame = 0; frame < outcome.frames; ++frame) {
            if (frame == dropFrame) raw.drop(request.x);
            raw.step();
        }
        rawSeconds += benchstage::threadSeconds() - start;

        // What opening the stage and choosing the size take of an attempt (not in the figures).
        start = benchstage::threadSeconds();
        game.openDocument(1, request.source.text);
        game.chooseSize(request.sizeTag);
        openingSeconds += benchstage::threadSeconds() - start;
    }
    state.counters["sim_s/cpu_s"] = simulated / gameSeconds;
    state.counters["box2d_sim_s/cpu_s"] = simulated / rawSeconds;
    state.counters["ratio"] = rawSeconds / gameSeconds;  // of the rates: game / bare Box2D
    state.counters["frames/attempt"] = double(frames);
    state.counters["opening_share"] = openingSeconds / gameSeconds;
}
BENCHMARK(BM_SimulateHeaviestAttempt)->Iterations(30)->UseManualTime()->Unit(benchmark::kMillisecond);

}  // namespace
