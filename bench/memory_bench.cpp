// Peak resident memory while playing the heaviest stage (81 balls, each with
// its trail) in pomu-plus, headless and in a window, beside the peak of the
// bare SDL program that only opens a window and presents one frame: with
// SDL's own renderer ("floor_MB", "ratio") and with SDL's software renderer
// ("software_floor_MB", "software_ratio"); the window plays with the game's
// default renderer and, in "WindowedSoftware", with --renderer software. Each run
// is a child process; its peak comes from the kernel (ru_maxrss, as VmHWM).
// The stage is served as additional stage 51 from a file:// stage server made
// for the run; a replay chooses the smallest ball and drops it in the middle.
// The windowed runs need a display: run under xvfb-run -a.

#include <benchmark/benchmark.h>
#include <json/json.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "ChildRun.h"

namespace {

constexpr int kRuns = 3;
constexpr int kFrames = 400;  // 6.7 s of play: the balls rise, meet the drop and fall with their trails

/// The shared 81-ball stage document, or the same shape made here when the
/// fixture is not in this checkout: 9 rows of 9, alternating sideways speeds.
std::string heaviestStage() {
    std::ifstream in(std::string(POMU_RESOURCE_DIR) + "/../bench/fixtures/heaviest-81.json");
    if (in) {
        std::ostringstream text;
        text << in.rdbuf();
        return text.str();
    }
    const char* const speeds[] = {"-1", "2", "-4", "4", "-2", "1"};
    Json::Value balls(Json::arrayValue);
    for (int i = 0; i < 81; ++i) {
        Json::Value ball;
        ball["px"] = std::to_string(1 + i % 9);
        ball["py"] = std::to_string(i / 9);
        ball["mx"] = speeds[(i + i / 9 * 3) % 6];
        ball["my"] = "0";
        balls.append(ball);
    }
    Json::Value document;
    document["balls"] = balls;
    return Json::writeString(Json::StreamWriterBuilder(), document);
}

/// A stage server folder with one additional stage (the server wraps each
/// document as a string in "json"), the replay and the settings of a run.
struct PlayFolder {
    bench::TempFolder folder{"pomu-memory"};
    PlayFolder() {
        const std::filesystem::path root = folder.path();
        std::filesystem::create_directories(root / "server" / "plus");
        std::filesystem::create_directories(root / "server" / "plusadditions");
        std::ofstream(root / "server" / "plus" / "count.json") << "{\"count\":1}\n";
        Json::Value reply;
        reply["json"] = heaviestStage();
        std::ofstream(root / "server" / "plusadditions" / "1.json") << Json::writeString(Json::StreamWriterBuilder(), reply);
        std::ofstream(root / "replay.jsonl") << "{\"frame\":20,\"touch\":\"began\",\"x\":320,\"y\":301}\n"
                                                "{\"frame\":21,\"touch\":\"ended\",\"x\":320,\"y\":301}\n"
                                                "{\"frame\":140,\"touch\":\"began\",\"x\":320,\"y\":800}\n"
                                                "{\"frame\":141,\"touch\":\"ended\",\"x\":320,\"y\":800}\n";
        std::ofstream(root / "settings.json") << "{}\n";
    }
    std::vector<std::string> gameArgs(const std::vector<std::string>& how) const {
        const std::string root = folder.path();
        std::vector<std::string> args{bench::gameProgram(), "--stage", "51", "--server", "file://" + root + "/server/",
                                      "--replay", root + "/replay.jsonl", "--frames", std::to_string(kFrames),
                                      "--size", "640x1136", "--language", "en", "--data-dir", root + "/data",
                                      "--settings", root + "/settings.json"};
        args.insert(args.end(), how.begin(), how.end());
        return args;
    }
};

void peakBesideFloor(benchmark::State& state, const std::vector<std::string>& how) {
    if (!bench::haveDisplay()) {
        state.SkipWithError("no display for the bare SDL floor (run under xvfb-run -a)");
        return;
    }
    PlayFolder play;
    const std::vector<std::string> game = play.gameArgs(how);
    double gameKb = 0, floorKb = 0, softwareKb = 0;
    bench::runBesideBareSdl(state, game, [&](const bench::BesideBare& runs) {
        floorKb += double(runs.bare.peakResidentKb);
        softwareKb += double(runs.software.peakResidentKb);
        gameKb += double(runs.game.peakResidentKb);
    });
    if (state.error_occurred()) return;
    const double n = double(state.iterations());
    state.counters["peak_MB"] = gameKb / n / 1024;
    state.counters["floor_MB"] = floorKb / n / 1024;
    state.counters["ratio"] = gameKb / floorKb;
    state.counters["software_floor_MB"] = softwareKb / n / 1024;
    state.counters["software_ratio"] = gameKb / softwareKb;
}

void BM_PeakMemoryHeadless(benchmark::State& state) { peakBesideFloor(state, {"--headless"}); }
void BM_PeakMemoryWindowed(benchmark::State& state) { peakBesideFloor(state, {}); }
void BM_PeakMemoryWindowedSoftware(benchmark::State& state) { peakBesideFloor(state, {"--renderer", "software"}); }

BENCHMARK(BM_PeakMemoryHeadless)->UseManualTime()->Iterations(kRuns)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PeakMemoryWindowed)->UseManualTime()->Iterations(kRuns)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PeakMemoryWindowedSoftware)->UseManualTime()->Iterations(kRuns)->Unit(benchmark::kMillisecond);

}  // namespace
