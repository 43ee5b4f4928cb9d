// Idle CPU: how much of a core a window takes while nothing on it moves (the
// stage editor, the stage grid) and while only the title's two pictures
// blink, beside the floor, a bare SDL window that reads its events at 60
// frames a second and draws nothing. Each figure is the CPU time (user and
// system, every thread) of a run 300 frames (5 s) longer than another of the
// same start, so start-up and teardown fall out. The windows need a display:
// run under xvfb-run -a.

#include <benchmark/benchmark.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "ChildRun.h"

namespace {

constexpr int kIdleFrames = 300;
constexpr int kRuns = 3;

/// The CPU seconds per second of `args` + "--frames F" between F = `from` and `from` + kIdleFrames.
bool idleShare(std::vector<std::string> args, int from, double& share) {
    std::vector<std::string> shortRun = args, longRun = args;
    shortRun.insert(shortRun.begin() + 1, {"--frames", std::to_string(from)});
    longRun.insert(longRun.begin() + 1, {"--frames", std::to_string(from + kIdleFrames)});
    const bench::ChildResult a = bench::runChild(shortRun), b = bench::runChild(longRun);
    if (!a.ok || !b.ok) return false;
    share = (b.cpuSeconds - a.cpuSeconds) / (kIdleFrames / 60.0);
    return true;
}

/// The game's idle share on a screen (`how`: its options after `from` frames) beside the bare window's.
void idleBesideFloor(benchmark::State& state, const std::vector<std::string>& how, int from) {
    if (!bench::haveDisplay()) {
        state.SkipWithError("no display (run under xvfb-run -a)");
        return;
    }
    bench::TempFolder work("pomu-idle");
    std::ofstream(work.path() + "/settings.json") << "{}\n";
    // The title tapped past its splash: the stage grid from frame 200 on.
    std::ofstream(work.path() + "/grid.jsonl") << "{\"frame\":100,\"touch\":\"began\",\"x\":320,\"y\":500}\n"
                                                  "{\"frame\":101,\"touch\":\"ended\",\"x\":320,\"y\":500}\n"
                                                  "{\"frame\":200,\"touch\":\"began\",\"x\":320,\"y\":500}\n"
                                                  "{\"frame\":201,\"touch\":\"ended\",\"x\":320,\"y\":500}\n";
    std::filesystem::copy_file(std::string(POMU_RESOURCE_DIR) + "/data/lvl7.csv", work.path() + "/stage7.csv");
    std::vector<std::string> game{bench::gameProgram(), "--size", "640x1136", "--language", "en",
                                  "--data-dir", work.path() + "/data", "--settings", work.path() + "/settings.json"};
    for (std::string arg : how) {
        if (arg.rfind("WORK/", 0) == 0) arg = work.path() + arg.substr(4);
        game.push_back(arg);
    }
    const std::vector<std::string> floor{bench::bareSdlProgram()};
    double gameShare = 0, floorShare = 0;
    for (auto _ : state) {
        double g = 0, f = 0;
        if (!idleShare(game, from, g) || !idleShare(floor, from, f)) {
            state.SkipWithError("a child run failed");
            return;
        }
        gameShare += g;
        floorShare += f;
        state.SetIterationTime(kIdleFrames / 60.0);
    }
    const double n = double(state.iterations());
    state.counters["core_percent"] = 100 * gameShare / n;
    state.counters["floor_core_percent"] = 100 * floorShare / n;
}

void BM_IdleEditor(benchmark::State& state) { idleBesideFloor(state, {"--edit", "WORK/stage7.csv"}, 60); }
void BM_IdleStageGrid(benchmark::State& state) { idleBesideFloor(state, {"--replay", "WORK/grid.jsonl"}, 260); }
void BM_IdleTitleBlinking(benchmark::State& state) { idleBesideFloor(state, {}, 120); }

BENCHMARK(BM_IdleEditor)->UseManualTime()->Iterations(kRuns)->Unit(benchmark::kSecond);
BENCHMARK(BM_IdleStageGrid)->UseManualTime()->Iterations(kRuns)->Unit(benchmark::kSecond);
BENCHMARK(BM_IdleTitleBlinking)->UseManualTime()->Iterations(kRuns)->Unit(benchmark::kSecond);

}  // namespace
