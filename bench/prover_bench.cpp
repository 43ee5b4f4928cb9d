// The prover the editor's "Prove" runs: how long a whole grid takes on stage
// 7 with 1, 4 and 14 workers (the editor leaves one of this machine's cores
// to the window), and how long cancel() takes to return in the middle of a
// run (it waits for the drop each worker is playing).

#include <benchmark/benchmark.h>

#include <chrono>
#include <thread>

#include "solving/AttemptDropPlayers.h"
#include "solving/Prover.h"

namespace {

DropPlayerFactory stage7() {
    StageSource source;
    source.stage = 7;
    return attemptDropPlayers(source, POMU_RESOURCE_DIR);
}

void BM_ProveWholeGrid(benchmark::State& state) {
    DropGridShape grid;
    grid.jobs = int(state.range(0));
    for (auto _ : state) {
        Prover prover(grid, stage7());
        prover.wait();
        benchmark::DoNotOptimize(prover.report());
    }
    state.counters["drops"] = double(grid.dropCount());
}
BENCHMARK(BM_ProveWholeGrid)->Arg(1)->Arg(4)->Arg(14)->Iterations(1)->Unit(benchmark::kSecond)->UseRealTime();

void BM_CancelMidRun(benchmark::State& state) {
    DropGridShape grid;
    grid.jobs = int(state.range(0));
    for (auto _ : state) {
        Prover prover(grid, stage7());
        while (prover.progress() < 0.02) std::this_thread::sleep_for(std::chrono::milliseconds(1));
        const auto start = std::chrono::steady_clock::now();
        prover.cancel();
        state.SetIterationTime(std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
    }
}
BENCHMARK(BM_CancelMidRun)->Arg(4)->Arg(14)->Iterations(20)->UseManualTime()->Unit(benchmark::kMillisecond);

}  // namespace
