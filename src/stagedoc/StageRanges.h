#pragma once
// The value ranges of stage documents: a 9 × 9 grid of cells, bounded launch
// speeds and the ball sizes the game itself uses.

#include <string>
#include <utility>
#include <vector>

#include "stagedoc/BallDescription.h"

/// At most one ball per cell of the 9 × 9 grid.
inline constexpr int kMaxStageBalls = 81;

/// The values a ball's member may take in a document, both ends included.
struct ValueRange {
    int low, high;
    constexpr int clamp(int v) const { return v < low ? low : v > high ? high : v; }
};
inline constexpr ValueRange kPxRange{1, 9}, kPyRange{0, 8}, kMxRange{-10, 10}, kMyRange{0, 10}, kSizeRange{0, 9};

/// "" when every value of `ball` is inside the document ranges (px 1–9, py 0–8,
/// mx −10–10, my 0–10, size 0–9); otherwise a message naming the first value
/// outside, e.g. "\"px\" is 12, outside 1 to 9".
std::string rangeFault(const BallDescription& ball);

/// For every ball that shares its cell (px, py) with an earlier ball: its
/// index and the index of the first ball in that cell.
std::vector<std::pair<size_t, size_t>> sharedCells(const std::vector<BallDescription>& balls);

/// One problem for every ball that shares its cell (px, py) with an earlier
/// ball, on the later ball's line.
std::vector<StageProblem> sharedCellProblems(const StageReading& reading);

/// A problem of one ball of a list, by its index in the list.
struct BallProblem {
    size_t ball = 0;
    std::string message;
    bool operator==(const BallProblem&) const = default;
};

/// Every reason a stage document could not hold `balls` as they stand, each on
/// the ball it concerns: a value outside the document ranges (rangeFault), a
/// cell an earlier ball holds already, a ball past the 81st. In list order.
std::vector<BallProblem> documentBallProblems(const std::vector<BallDescription>& balls);
