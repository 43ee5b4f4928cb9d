// Stage documents: reading never crashes, every ball read lies inside the
// document ranges, and the canonical text of what was read reads back to the
// same balls.

#include <algorithm>

#include "FuzzSupport.h"
#include "stagedoc/StageDocument.h"
#include "stagedoc/StageRanges.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fuzz::quietLog();
    const StageReading reading = readStageDocument(fuzz::text(data, size));
    fuzz::require(reading.balls.size() == reading.ballLines.size(), "one line per ball");
    fuzz::require(reading.balls.size() <= static_cast<size_t>(kMaxStageBalls), "at most 81 balls");
    for (const BallDescription& ball : reading.balls) {
        fuzz::require(rangeFault(ball).empty(), "a ball read without fault is inside the ranges");
    }
    (void)sharedCellProblems(reading);

    const std::string canonical = canonicalStageDocument(reading.balls);
    const StageReading again = readStageDocument(canonical);
    fuzz::require(again.ok() && again.formatFaults.empty(), "canonical text reads without problems");
    fuzz::require(std::is_permutation(again.balls.begin(), again.balls.end(), reading.balls.begin(),
                                      reading.balls.end()),
                  "canonical text holds the same balls");
    fuzz::require(canonicalStageDocument(again.balls) == canonical, "canonical text is a fixed point");
    return 0;
}
