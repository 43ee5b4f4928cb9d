// The stage grid's build time and peak memory as the number of stages grows:
// a save whose highest cleared stage is the last one (as a hand-over link can
// make it) and a stage server announcing 4, 10 000 or 1 000 000 additional
// stages, beside the floor, the same grid with 4 additional stages. The goal
// is flat: the grid builds what its view can show, whatever the count.
//
// Each build runs in a forked child of its own (its peak resident set is the
// grid's alone, not what an earlier build left), with a headless director
// drawing every frame, the packed resources, a file:// stage server and the
// sibling game counted as installed. The time runs from the menu scene's
// creation to the first frame drawn with the grid.

#include <benchmark/benchmark.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <string>

#include "ChildRun.h"
#include "engine/base/Log.h"
#include "engine/io/FileUtils.h"
#include "engine/io/UserDefaults.h"
#include "engine/net/HttpClient.h"
#include "engine/platform/Platform.h"
#include "engine/scene/Director.h"
#include "screens/menu/MenuLayer.h"
#include "screens/stages/StageLayer.h"
#include "services/DataManager.h"
#include "services/NativeCodeLauncher.h"
#include "services/RecordingHost.h"
#include "services/Settings.h"

namespace {

constexpr int kRuns = 3;
constexpr int kFloorCount = 4;

/// What one build measured.
struct GridRun {
    bool ok = false;
    double seconds = 0;
    long peakResidentKb = 0;
};

/// Builds the grid for `count` additional stages in this process (a forked
/// child): the engine set up from nothing, the grid built and drawn once.
GridRun buildGrid(const std::string& folder, int count) {
    const std::string server = folder + "/server/", data = folder + "/data-" + std::to_string(count) + "/";
    std::filesystem::create_directories(server + "plus");
    std::filesystem::create_directories(data);
    std::ofstream(server + "plus/count.json") << "{\"count\":" << count << "}\n";

    engine::setLogToStderr(false);
    engine::FileUtils::instance().setSearchPaths({std::string(POMU_RESOURCE_DIR) + "/"});
    engine::FileUtils::instance().setWritablePath(data);
    engine::FileUtils::setDurableWrites(false);
    engine::UserDefaults::reset();
    engine::HeadlessPlatformOptions headless;
    headless.frame = {640, 1136};
    headless.render = true;
    engine::Director& director = engine::Director::instance();
    director.setPlatform(engine::createHeadlessPlatform(headless));
    director.setDesignResolution({640, 1136}, engine::ResolutionPolicy::ExactFit);
    auto host = std::make_shared<RecordingHost>();
    host->setUrlSchemeEnabled(1);
    NativeCodeLauncher::setHost(host);
    std::string why;
    Settings::instance().setServerBaseUrl("file://" + server, why);
    DataManager& save = *DataManager::getInstance();
    save.setBoolData("pomu_plus_review", true);
    for (int stage : {46, 47, 48, 49, 50 + count}) save.setStageData(stage);

    GridRun run;
    const auto start = std::chrono::steady_clock::now();
    director.runWithScene(MenuLayer::createScene());
    for (int frame = 0; frame < 600; ++frame) {
        director.stepFrame();
        auto menu = MenuLayer::fromScene(director.runningSceneRef());
        auto* page = menu ? dynamic_cast<StageLayer*>(menu->childByTag(MenuLayer::kStagePageTag).get()) : nullptr;
        if (page && page->cover() && engine::HttpClient::instance().pendingCount() == 0) {
            director.stepFrame();  // the grid drawn
            run.ok = page->tileFor(50 + count) != nullptr;
            break;
        }
        if (engine::HttpClient::instance().pendingCount() > 0) usleep(200);
    }
    run.seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    run.peakResidentKb = usage.ru_maxrss;
    return run;
}

/// Runs buildGrid in a forked child and brings its figures back through a pipe.
GridRun buildInChild(const std::string& folder, int count) {
    int fds[2];
    if (pipe(fds) != 0) return {};
    const pid_t pid = fork();
    if (pid == 0) {
        close(fds[0]);
        const GridRun run = buildGrid(folder, count);
        const ssize_t written = write(fds[1], &run, sizeof run);
        _exit(written == ssize_t(sizeof run) ? 0 : 1);
    }
    close(fds[1]);
    GridRun run;
    const bool read_ok = pid > 0 && read(fds[0], &run, sizeof run) == ssize_t(sizeof run);
    close(fds[0]);
    int status = 0;
    if (pid > 0) waitpid(pid, &status, 0);
    if (!read_ok || !WIFEXITED(status) || WEXITSTATUS(status) != 0) return {};
    return run;
}

void BM_GridBuild(benchmark::State& state) {
    const int count = int(state.range(0));
    bench::TempFolder folder("pomu-grid");
    double seconds = 0, floorSeconds = 0, kb = 0, floorKb = 0;
    for (auto _ : state) {
        const GridRun floor = buildInChild(folder.path(), kFloorCount);
        const GridRun run = buildInChild(folder.path(), count);
        if (!floor.ok || !run.ok) {
            state.SkipWithError("a grid build failed");
            return;
        }
        floorSeconds += floor.seconds;
        seconds += run.seconds;
        floorKb += double(floor.peakResidentKb);
        kb += double(run.peakResidentKb);
        state.SetIterationTime(run.seconds);
    }
    const double n = double(state.iterations());
    state.counters["build_ms"] = 1e3 * seconds / n;
    state.counters["floor_ms"] = 1e3 * floorSeconds / n;
    state.counters["time_ratio"] = seconds / floorSeconds;
    state.counters["peak_MB"] = kb / n / 1024;
    state.counters["floor_MB"] = floorKb / n / 1024;
    state.counters["memory_ratio"] = kb / floorKb;
}

BENCHMARK(BM_GridBuild)
    ->Arg(4)
    ->Arg(10'000)
    ->Arg(1'000'000)
    ->UseManualTime()
    ->Iterations(kRuns)
    ->Unit(benchmark::kMillisecond);

}  // namespace
