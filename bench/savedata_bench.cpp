// Save data: a read and a write of "point" with 200 cleared stages in
// "dataStage", on a real save file in a temporary data folder. The store keeps
// no cache: a read that the stored settings do not answer parses the file, and
// a write reads the file, rewrites it and flushes the stored settings. Writes
// are measured durable (flushed to the disk, the default) and without the flush.

#include <benchmark/benchmark.h>

#include "ChildRun.h"
#include "engine/io/FileUtils.h"
#include "engine/io/UserDefaults.h"
#include "services/DataManager.h"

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

}  // namespace
