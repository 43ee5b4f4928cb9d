// Save data: a read and a write of "point" with 200 cleared stages in
// "dataStage", on a real save file in a temporary data folder. A read that the
// stored settings do not answer looks at the file (parsed again only when it
// changed), and a write rewrites it and flushes the stored settings. Writes
// are measured durable (flushed to the disk, the default) and without the
// flush. The energy timer's tick is measured on a small save and on one of
// 3.9 MB (a save that grew before the cleared list had its bound).

#include <benchmark/benchmark.h>

#include "ChildRun.h"
#include "engine/base/Clock.h"
#include "engine/io/FileUtils.h"
#include "engine/io/UserDefaults.h"
#include "engine/io/PropertyList.h"
#include "services/DataManager.h"
#include "services/DataSprite.h"

namespace {

constexpr int kStages = 200;

/// A data folder whose save file holds 200 cleared stages and "point" = `points`.
class SaveData {
public:
    explicit SaveData(int points) : folder_("pomu-savedata") {
        engine::FileUtils::instance().setWritablePath(folder_.path());
        engine::UserDefaults::reset();
        engine::FileUtils::setDurableWrites(false);
        DataManager* data = DataManager::getInstance();
        for (int stage = 1; stage <= kStages; ++stage) data->setStageData(stage);
        data->setIntData("point", points);
        engine::FileUtils::setDurableWrites(true);
    }
    ~SaveData() {
        engine::UserDefaults::reset();
        engine::FileUtils::instance().setWritablePath("");
    }

private:
    bench::TempFolder folder_;
};

// Arg 1: "point" is 100, the readers' default, so the stored settings defer to
// the file and every read parses it. Arg 0: 57 points, answered by the stored settings.
void BM_ReadPoint(benchmark::State& state) {
    const bool fromFile = state.range(0) == 1;
    SaveData save(fromFile ? 100 : 57);
    DataManager* data = DataManager::getInstance();
    for (auto _ : state) benchmark::DoNotOptimize(data->getIntData("point", 100));
    state.SetLabel(fromFile ? "parses the save file" : "answered by the stored settings");
}
BENCHMARK(BM_ReadPoint)->Arg(1)->Arg(0)->Unit(benchmark::kMicrosecond);

// Arg 1: durable (every replaced file flushed to the disk); Arg 0: without the flush.
void BM_WritePoint(benchmark::State& state) {
    const bool durable = state.range(0) == 1;
    SaveData save(100);
    DataManager* data = DataManager::getInstance();
    engine::FileUtils::setDurableWrites(durable);
    int points = 0;
    for (auto _ : state) data->setIntData("point", points++ % 100);
    engine::FileUtils::setDurableWrites(true);
    state.SetLabel(durable ? "durable (fsync)" : "no fsync");
}
BENCHMARK(BM_WritePoint)->Arg(1)->Arg(0)->Unit(benchmark::kMicrosecond);

/// A data folder whose save file lists `stages` cleared stages (written
/// whole, as a save of an earlier version could be) and "point" = `points`.
class LargeSave {
public:
    LargeSave(int stages, int points) : folder_("pomu-largesave") {
        engine::FileUtils::instance().setWritablePath(folder_.path());
        engine::UserDefaults::reset();
        engine::ValueVector cleared;
        for (int stage = 1; stage <= stages; ++stage) cleared.emplace_back(stage);
        engine::writeValueMapFile({{"dataStage", cleared}, {"dataHistory", engine::ValueVector{}}, {"point", points}},
                                  DataManager::saveFilePath());
        bytes_ = std::filesystem::file_size(DataManager::saveFilePath());
    }
    ~LargeSave() {
        engine::UserDefaults::reset();
        engine::FileUtils::instance().setWritablePath("");
    }
    size_t bytes() const { return bytes_; }

private:
    bench::TempFolder folder_;
    size_t bytes_ = 0;
};

// The tick that grants a point, 30 s after the last one, durable as in the
// game: arg 0 the stages in the save (200, or 105 000 for 3.9 MB), arg 1 the
// points before (100: the menu left open at the cap, only "time" changes;
// 50: the points change too).
void BM_EnergyTick(benchmark::State& state) {
    engine::VirtualClock clock;
    engine::setCurrentClock(&clock);
    LargeSave save(static_cast<int>(state.range(0)), static_cast<int>(state.range(1)));
    const int points = static_cast<int>(state.range(1));
    for (auto _ : state) {
        clock.shiftWall(DataSprite::kSecondsPerPoint);
        benchmark::DoNotOptimize(DataSprite::creditPoints(+1));
        state.PauseTiming();
        if (points < DataSprite::kMaxPoints) DataManager::getInstance()->setIntData("point", points);
        state.ResumeTiming();
    }
    state.SetLabel(std::to_string(save.bytes() / 1000) + " kB save, " + std::to_string(points) + " points");
    engine::setCurrentClock(nullptr);
}
BENCHMARK(BM_EnergyTick)
    ->Args({200, 100})
    ->Args({105'000, 100})
    ->Args({200, 50})
    ->Args({105'000, 50})
    ->Unit(benchmark::kMillisecond);

}  // namespace
