// Start-up to the first presented frame: pomu-plus headless and in a window,
// each run as a child process beside the floor, a bare SDL program that only
// opens a window and presents one frame: with SDL's own renderer ("floor_ms",
// "ratio") and with SDL's software renderer ("software_floor_ms",
// "software_ratio"). The windowed starts are also set beside a floor that
// does the same work as the game's first frame: the bare program with the
// game's renderer decoding the title's pictures and drawing them once
// ("title_floor_ms", "title_ratio"), and the peak resident memory of the two
// ("peak_MB", "title_floor_peak_MB", "title_peak_ratio"). The window starts
// with the game's default renderer and, in "WindowedSoftware", with
// --renderer software. Each iteration runs the floors and the game back to
// back, so the ratios compare runs made at the same moment.
// The windowed runs need a display: run under xvfb-run -a.

#include <benchmark/benchmark.h>

#include <fstream>
#include <string>
#include <vector>

#include "ChildRun.h"

namespace {

constexpr int kRuns = 10;

/// The game's command line for one start: its own data and settings, English.
std::vector<std::string> gameStart(const bench::TempFolder& work, const std::vector<std::string>& how) {
    std::vector<std::string> args{bench::gameProgram(), "--frames", "1", "--size", "640x1136", "--language", "en",
                                  "--data-dir", work.path() + "/data", "--settings", work.path() + "/settings.json"};
    args.insert(args.end(), how.begin(), how.end());
    return args;
}

/// Times the game's start (with the options `how`) beside the bare program's,
/// kRuns times each; `titleFloor` holds the bare program's arguments for the
/// title's floor (none headless).
void startupBesideFloor(benchmark::State& state, const std::vector<std::string>& how,
                        std::vector<std::string> titleFloor = {}) {
    if (!bench::haveDisplay()) {
        state.SkipWithError("no display for the bare SDL floor (run under xvfb-run -a)");
        return;
    }
    bench::TempFolder work("pomu-startup");
    std::ofstream(work.path() + "/settings.json") << "{}\n";
    const std::vector<std::string> game = gameStart(work, how);
    const std::vector<std::string> floor{bench::bareSdlProgram()};
    // One start of each first: the save data exists and the files are cached, as on any later start.
    if (!bench::runChild(game).ok || !bench::runChild(floor).ok) {
        state.SkipWithError("pomu-plus or bare_sdl_frame did not run");
        return;
    }
    if (!titleFloor.empty()) {
        titleFloor.insert(titleFloor.begin(), bench::bareSdlProgram());
        for (const std::string& picture : bench::titlePictures()) titleFloor.push_back(picture);
    }
    double gameSeconds = 0, floorSeconds = 0, softwareSeconds = 0, titleSeconds = 0;
    double gameKb = 0, titleKb = 0;
    bench::runBesideBareSdl(
        state, game,
        [&](const bench::BesideBare& runs) {
            floorSeconds += runs.bare.seconds;
            softwareSeconds += runs.software.seconds;
            gameSeconds += runs.game.seconds;
            titleSeconds += runs.title.seconds;
            gameKb += double(runs.game.peakResidentKb);
            titleKb += double(runs.title.peakResidentKb);
        },
        titleFloor);
    if (state.error_occurred()) return;
    const double n = double(state.iterations());
    if (!titleFloor.empty()) {
        state.counters["title_floor_ms"] = 1e3 * titleSeconds / n;
        state.counters["title_ratio"] = gameSeconds / titleSeconds;
        state.counters["peak_MB"] = gameKb / 1024 / n;
        state.counters["title_floor_peak_MB"] = titleKb / 1024 / n;
        state.counters["title_peak_ratio"] = gameKb / titleKb;
    }
    state.counters["game_ms"] = 1e3 * gameSeconds / n;
    state.counters["floor_ms"] = 1e3 * floorSeconds / n;
    state.counters["ratio"] = gameSeconds / floorSeconds;
    state.counters["software_floor_ms"] = 1e3 * softwareSeconds / n;
    state.counters["software_ratio"] = gameSeconds / softwareSeconds;
}

void BM_StartupHeadless(benchmark::State& state) { startupBesideFloor(state, {"--headless"}); }
void BM_StartupWindowed(benchmark::State& state) { startupBesideFloor(state, {}, {"640", "1136"}); }
void BM_StartupWindowedSoftware(benchmark::State& state) {
    startupBesideFloor(state, {"--renderer", "software"}, {"--software", "640", "1136"});
}

BENCHMARK(BM_StartupHeadless)->UseManualTime()->Iterations(kRuns)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_StartupWindowed)->UseManualTime()->Iterations(kRuns)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_StartupWindowedSoftware)->UseManualTime()->Iterations(kRuns)->Unit(benchmark::kMillisecond);

}  // namespace
