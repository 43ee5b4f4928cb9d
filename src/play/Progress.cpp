/*
 * Rules over the numbers of the cleared stages, with no state kept between calls. stageNumbers()
 * turns the saved values into the plain ints that the other functions take.
 */
#include "play/Progress.h"

#include <algorithm>

namespace progress {

int openRows(const std::vector<int>& cleared) {
    if (cleared.empty()) return 1;
    const int best = *std::max_element(cleared.begin(), cleared.end());
    // The 0-based row that holds the highest cleared stage. The row bounds are
    // wide, so a save file naming a stage near the int limit cannot overflow them.
    const long long frontier = best / kStagesPerRow - (best % kStagesPerRow == 0 ? 1 : 0);
    // With best 25 the frontier is 25 / 5 - 1 = 4, so stages 21 to 25 are counted; without the -1,
    // a row's last stage would count as the next row.
    int inFrontier = 0;
    for (int n : cleared)
        if (n > kStagesPerRow * frontier && n < kStagesPerRow * frontier + kStagesPerRow + 1) ++inFrontier;
    const int extra = inFrontier > 3 ? 2 : 1;
    // Frontier 4 gives 5 open rows, or 6 once four of its stages are cleared. The floor of 1
    // covers a best of 0, whose frontier is -1.
    return static_cast<int>(std::max(frontier + extra, 1LL));
}

bool wantsAdditional(const std::vector<int>& cleared) {
    if (cleared.size() >= size_t(kBuiltinStages)) return true;
    return std::count_if(cleared.begin(), cleared.end(), [](int n) { return n >= 46; }) >= 4;
}

bool offersNext(int stage, const std::vector<int>& cleared, const std::function<bool()>& siblingInstalled,
                int lastStage) {
    bool next = true;
    if (stage % kStagesPerRow == 0 && stage <= kBuiltinStages) {
        int clearedBefore = 0;
        // For stage 10 this looks up 6 to 9, each once, so duplicates in the list add nothing.
        for (int other = stage - (kStagesPerRow - 1); other < stage; ++other)
            if (std::find(cleared.begin(), cleared.end(), other) != cleared.end()) ++clearedBefore;
        next = clearedBefore >= 3;
    }
    if (stage == kSiblingGate) next = next && siblingInstalled();
    return next && stage < lastStage;
}

std::vector<int> stageNumbers(const engine::ValueVector& cleared) {
    std::vector<int> numbers;
    numbers.reserve(cleared.size());
    for (const engine::Value& v : cleared) numbers.push_back(v.asInt());
    return numbers;
}

}  // namespace progress
