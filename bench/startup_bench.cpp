// Start-up to the first presented frame: pomu-plus headless and in a window,
// each run as a child process beside the floor, a bare SDL program that only
// opens a window and presents one frame: with SDL's own renderer ("floor_ms",
// "ratio") and with the renderer the game's window chooses ("choice_floor_ms",
// "choice_ratio"). Each iteration runs the floors and the game back to back,
// so the ratios compare runs made at the same moment.
// The windowed runs need a display: run under xvfb-run -a.

#include <benchmark/benchmark.h>

#include <fstream>
#include <string>
#include <vector>

#include "ChildRun.h"

namespace {

constexpr int kRuns = 10;

/// The game's command line for one start: its own data and settings, English.
std::vector<std::string> gameStart(const bench::TempFolder& work, bool headless) {
    std::vector<std::string> args{bench::gameProgram(), "--frames", "1", "--size", "640x1136", "--language", "en",
                                  "--data-dir", work.path() + "/data", "--settings", work.path() + "/settings.json"};
    if (headless) args.push_back("--headless");
    return args;
}

/// Times the game's start beside the bare program's, kRuns times each.
void startupBesideFloor(benchmark::State& state, bool headless) {
    if (!bench::haveDisplay()) {
        state.SkipWithError("no display for the bare SDL floor (run under xvfb-run -a)");
        return;
    }
    bench::TempFolder work("pomu-startup");
    std::ofstream(work.path() + "/settings.json") << "{}\n";
    const std::vector<std::string> game = gameStart(work, headless);
    const std::vector<std::string> floor{bench::bareSdlProgram()};
    // One start of each first: the save data exists and the files are cached, as on any later start.
    if (!bench::runChild(game).ok || !bench::runChild(floor).ok) {
        state.SkipWithError("pomu-plus or bare_sdl_frame did not run");
        return;
    }
    double gameSeconds = 0, floorSeconds = 0, choiceSeconds = 0;
    bench::runBesideBareSdl(state, game, [&](const bench::BesideBare& runs) {
        floorSeconds += runs.bare.seconds;
        choiceSeconds += runs.gameChoice.seconds;
        gameSeconds += runs.game.seconds;
    });
    if (state.error_occurred()) return;
    const double n = double(state.iterations());
    state.counters["game_ms"] = 1e3 * gameSeconds / n;
    state.counters["floor_ms"] = 1e3 * floorSeconds / n;
    state.counters["ratio"] = gameSeconds / floorSeconds;
    state.counters["choice_floor_ms"] = 1e3 * choiceSeconds / n;
    state.counters["choice_ratio"] = gameSeconds / choiceSeconds;
}

void BM_StartupHeadless(benchmark::State& state) { startupBesideFloor(state, true); }
void BM_StartupWindowed(benchmark::State& state) { startupBesideFloor(state, false); }

BENCHMARK(BM_StartupHeadless)->UseManualTime()->Iterations(kRuns)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_StartupWindowed)->UseManualTime()->Iterations(kRuns)->Unit(benchmark::kMillisecond);

}  // namespace
