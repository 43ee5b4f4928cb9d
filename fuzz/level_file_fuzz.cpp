// Level files: reading never crashes and the written form of what was read
// reads back to the same balls without problems.

#include "FuzzSupport.h"
#include "stagedoc/LevelFile.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fuzz::quietLog();
    const StageReading reading = readLevelText(fuzz::text(data, size));
    fuzz::require(reading.balls.size() == reading.ballLines.size(), "one line per ball");
    const StageReading again = readLevelText(formatLevelText(reading.balls));
    fuzz::require(again.ok(), "written level text reads without problems");
    fuzz::require(again.balls == reading.balls, "written level text holds the same balls");
    return 0;
}
