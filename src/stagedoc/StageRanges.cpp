/*
 * Checks balls against the document limits. rangeFault looks at one ball's values and sharedCells
 * compares the balls with each other; both are pure functions of their input. sharedCellProblems
 * words the collisions by source line for a file that was read, while documentBallProblems joins
 * both checks with the ball limit and reports by list index.
 */
#include "stagedoc/StageRanges.h"

#include <algorithm>
#include <map>
#include <utility>

namespace {

struct Range {
    const char* name;
    int BallDescription::*member;
    ValueRange range;
};

// The order here decides which fault rangeFault names: a ball with px 12 and py 9 is reported for
// px alone.
constexpr Range kRanges[] = {
    {"px", &BallDescription::px, kPxRange},   {"py", &BallDescription::py, kPyRange},
    {"mx", &BallDescription::mx, kMxRange},   {"my", &BallDescription::my, kMyRange},
    {"size", &BallDescription::size, kSizeRange},
};

}  // namespace

std::string rangeFault(const BallDescription& ball) {
    for (const Range& r : kRanges) {
        int v = ball.*r.member;
        if (v < r.range.low || v > r.range.high)
            return std::string("\"").append(r.name) + "\" is " + std::to_string(v) + ", outside " +
                   std::to_string(r.range.low) + " to " + std::to_string(r.range.high);
    }
    return "";
}

std::vector<std::pair<size_t, size_t>> sharedCells(const std::vector<BallDescription>& balls) {
    std::vector<std::pair<size_t, size_t>> shared;
    std::map<std::pair<int, int>, size_t> first;
    for (size_t i = 0; i < balls.size(); ++i) {
        // emplace leaves an existing entry alone, so each later ball is paired with the first in
        // its cell: balls 0, 2 and 5 in one cell give (2, 0) and (5, 0).
        auto [it, fresh] = first.emplace(std::make_pair(balls[i].px, balls[i].py), i);
        if (!fresh) shared.emplace_back(i, it->second);
    }
    return shared;
}

namespace {

std::string cellName(const BallDescription& b) {
    return "cell px " + std::to_string(b.px) + ", py " + std::to_string(b.py);
}

}  // namespace

std::vector<StageProblem> sharedCellProblems(const StageReading& reading) {
    std::vector<StageProblem> problems;
    auto lineOf = [&reading](size_t i) { return i < reading.ballLines.size() ? reading.ballLines[i] : 0; };
    for (auto [later, first] : sharedCells(reading.balls))
        problems.push_back({lineOf(later), cellName(reading.balls[later]) + " already holds the ball of line " +
                                               std::to_string(lineOf(first))});
    return problems;
}

std::vector<BallProblem> documentBallProblems(const std::vector<BallDescription>& balls) {
    std::vector<BallProblem> problems;
    for (size_t i = 0; i < balls.size(); ++i) {
        if (std::string fault = rangeFault(balls[i]); !fault.empty()) problems.push_back({i, fault});
        // Indices start at 0, so index 81 is the 82nd ball and the first one too many.
        if (i >= static_cast<size_t>(kMaxStageBalls))
            problems.push_back({i, "more than " + std::to_string(kMaxStageBalls) + " balls"});
    }
    // The message counts balls from 1, while BallProblem::ball stays a 0-based index.
    for (auto [later, first] : sharedCells(balls))
        problems.push_back({later, cellName(balls[later]) + " already holds ball " + std::to_string(first + 1)});
    // Shared cells were appended after the loop, so the list needs sorting by ball; being stable,
    // the sort keeps range, count and cell problems of one ball in that order.
    std::stable_sort(problems.begin(), problems.end(),
                     [](const BallProblem& a, const BallProblem& b) { return a.ball < b.ball; });
    return problems;
}
