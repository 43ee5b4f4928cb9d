// The hand-over text ("3+4+12"): splitting keeps every character but the
// delimiters, and recording it as cleared stages never crashes. The save file
// lives in a scratch folder of this process.

#include "FuzzSupport.h"
#include "engine/io/UserDefaults.h"
#include "services/DataManager.h"
#include "text/HandOver.h"
#include "text/Utility.h"

namespace {

// The whole text is recorded in one write, but every piece is a number to parse
// and a stage to look up: beyond a few kilobytes a run only gets slower.
constexpr size_t kMaxHandOver = 4096;

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fuzz::quietLog();
    fuzz::writeInScratch();

    const std::string text = fuzz::text(data, size);
    std::string joined;
    const engine::ValueVector pieces = Utility::split(text, "+");
    for (size_t i = 0; i < pieces.size(); ++i) joined += (i ? "+" : "") + pieces[i].asString();
    fuzz::require(joined == text, "the pieces joined by + give the text back");

    if (size > kMaxHandOver) return 0;
    std::remove(DataManager::saveFilePath().c_str());
    std::remove(engine::UserDefaults::instance().filePath().c_str());
    engine::UserDefaults::reset();
    DataManager::getInstance()->sendData(text);
    const engine::ValueVector stages = DataManager::getInstance()->getStageData();
    fuzz::require(stages.size() <= pieces.size(), "at most one stage per piece");
    for (const engine::Value& stage : stages)
        fuzz::require(stage.asInt() >= 1 && stage.asInt() <= kHighestStageNumber, "only stage numbers are recorded");
    return 0;
}
