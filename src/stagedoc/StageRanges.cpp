/*
 * Checks balls against value ranges and for cells held twice, and words the faults it finds. One
 * table drives the range check: firstRangeFault walks it and rangeFault turns the answer into
 * text. sharedCells yields index pairs, which sharedCellProblems reports by line and
 * stageBallProblems by list index, next to range faults and surplus balls.
 */
#include "stagedoc/StageRanges.h"

#include <algorithm>
#include <map>
#include <utility>

namespace {

struct Member {
    const char* name;
    int BallDescription::*member;
    ValueRange StageRanges::*range;
};

// The order here decides which fault is named when a ball has several: with px 12 and my 11, only
// px is reported.
constexpr Member kMembers[] = {
    {"px", &BallDescription::px, &StageRanges::px},       {"py", &BallDescription::py, &StageRanges::py},
    {"mx", &BallDescription::mx, &StageRanges::mx},       {"my", &BallDescription::my, &StageRanges::my},
    {"size", &BallDescription::size, &StageRanges::size},
};

}  // namespace

std::optional<RangeFault> firstRangeFault(const BallDescription& ball, const StageRanges& ranges) {
    for (const Member& m : kMembers) {
        const int v = ball.*m.member;
        const ValueRange& r = ranges.*m.range;
        if (v < r.low || v > r.high) return RangeFault{m.name, v, r};
    }
    return std::nullopt;
}

std::string rangeFault(const BallDescription& ball, const StageRanges& ranges) {
    const std::optional<RangeFault> f = firstRangeFault(ball, ranges);
    // The empty string stands for "no fault", so callers test the result with empty().
    if (!f) return "";
    return std::string("\"").append(f->member) + "\" is " + std::to_string(f->value) + ", outside " +
           std::to_string(f->range.low) + " to " + std::to_string(f->range.high);
}

std::string ballName(const BallDescription& ball) {
    return "ball at px " + std::to_string(ball.px) + ", py " + std::to_string(ball.py);
}

std::vector<std::pair<size_t, size_t>> sharedCells(const std::vector<BallDescription>& balls) {
    std::vector<std::pair<size_t, size_t>> shared;
    std::map<std::pair<int, int>, size_t> first;
    for (size_t i = 0; i < balls.size(); ++i) {
        // emplace leaves an existing entry alone, so later balls are paired with the first one in
        // the cell: balls 0, 1 and 2 in one cell give (1, 0) and (2, 0).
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

std::vector<BallProblem> stageBallProblems(const std::vector<BallDescription>& balls, const StageRanges& ranges) {
    std::vector<BallProblem> problems;
    for (size_t i = 0; i < balls.size(); ++i) {
        if (std::string fault = rangeFault(balls[i], ranges); !fault.empty()) problems.push_back({i, fault});
        // Indices start at 0, so index 81 is the 82nd ball and the first one too many.
        if (i >= static_cast<size_t>(kMaxStageBalls))
            problems.push_back({i, "more than " + std::to_string(kMaxStageBalls) + " balls"});
    }
    for (auto [later, first] : sharedCells(balls))
        problems.push_back({later, cellName(balls[later]) + " already holds another ball"});
    // The shared cells were appended after the loop, so the list is out of ball order here. A
    // stable sort keeps one ball's problems in the order range, count, cell.
    std::stable_sort(problems.begin(), problems.end(),
                     [](const BallProblem& a, const BallProblem& b) { return a.ball < b.ball; });
    return problems;
}

bool isPlainInteger(const std::string& text) {
    size_t i = !text.empty() && (text[0] == '+' || text[0] == '-') ? 1 : 0;
    // Empty text and a lone sign both end here, as no digit is left to read.
    if (i == text.size()) return false;
    for (; i < text.size(); ++i)
        if (text[i] < '0' || text[i] > '9') return false;
    return true;
}
