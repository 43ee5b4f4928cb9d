#include "stagedoc/StageRanges.h"

#include <map>
#include <utility>

namespace {

struct Range {
    const char* name;
    int BallDescription::*member;
    int low, high;
};

constexpr Range kRanges[] = {
    {"px", &BallDescription::px, 1, 9},     {"py", &BallDescription::py, 0, 8},
    {"mx", &BallDescription::mx, -10, 10},  {"my", &BallDescription::my, 0, 10},
    {"size", &BallDescription::size, 0, 9},
};

}  // namespace

std::string rangeFault(const BallDescription& ball) {
    for (const Range& r : kRanges) {
        int v = ball.*r.member;
        if (v < r.low || v > r.high)
            return std::string("\"").append(r.name) + "\" is " + std::to_string(v) + ", outside " +
                   std::to_string(r.low) + " to " + std::to_string(r.high);
    }
    return "";
}

std::vector<StageProblem> sharedCellProblems(const StageReading& reading) {
    std::vector<StageProblem> problems;
    std::map<std::pair<int, int>, int> firstLine;
    for (size_t i = 0; i < reading.balls.size(); ++i) {
        const BallDescription& b = reading.balls[i];
        int line = i < reading.ballLines.size() ? reading.ballLines[i] : 0;
        auto [it, fresh] = firstLine.emplace(std::make_pair(b.px, b.py), line);
        if (!fresh)
            problems.push_back({line, "cell px " + std::to_string(b.px) + ", py " + std::to_string(b.py) +
                                          " already holds the ball of line " + std::to_string(it->second)});
    }
    return problems;
}
