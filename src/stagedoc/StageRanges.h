#pragma once
// The value ranges of stage documents: a 9 × 9 grid of cells, bounded launch
// speeds and the ball sizes the game itself uses.

#include <string>
#include <vector>

#include "stagedoc/BallDescription.h"

/// At most one ball per cell of the 9 × 9 grid.
inline constexpr int kMaxStageBalls = 81;

/// "" when every value of `ball` is inside the document ranges (px 1–9, py 0–8,
/// mx −10–10, my 0–10, size 0–9); otherwise a message naming the first value
/// outside, e.g. "\"px\" is 12, outside 1 to 9".
std::string rangeFault(const BallDescription& ball);

/// One problem for every ball that shares its cell (px, py) with an earlier
/// ball, on the later ball's line.
std::vector<StageProblem> sharedCellProblems(const StageReading& reading);
