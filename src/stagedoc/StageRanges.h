#pragma once
// The value ranges of stage files: a 9 × 9 grid of cells, bounded launch
// speeds and the ball sizes the game itself uses. A stage document holds only
// balls rising at 200 units per second or faster (my 0 to 10); a level file
// takes my as far down as mx goes: slow balls (my −4 to −1 rise at 40 to 160
// units per second, as in many built-in stages), a still one (−5) and sinking
// ones.

#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "stagedoc/BallDescription.h"

/// At most one ball per cell of the 9 × 9 grid.
inline constexpr int kMaxStageBalls = 81;

/// The values a ball's member may take, both ends included.
struct ValueRange {
    int low, high;
    constexpr int clamp(int v) const { return v < low ? low : v > high ? high : v; }
};
inline constexpr ValueRange kPxRange{1, 9}, kPyRange{0, 8}, kMxRange{-10, 10}, kSizeRange{0, 9};

/// The ranges of every member of a ball in one kind of stage file.
struct StageRanges {
    ValueRange px, py, mx, my, size;
};
/// Stage documents: px 1–9, py 0–8, mx −10–10, my 0–10, size 0–9.
inline constexpr StageRanges kDocumentRanges{kPxRange, kPyRange, kMxRange, {0, 10}, kSizeRange};
/// Level files: as documents, with my from −10 to 10.
inline constexpr StageRanges kLevelRanges{kPxRange, kPyRange, kMxRange, {-10, 10}, kSizeRange};

/// The first value of a ball outside its range: the member's name, its value and the range.
struct RangeFault {
    const char* member;
    int value;
    ValueRange range;
};
/// nullopt when every value of `ball` is inside `ranges`.
std::optional<RangeFault> firstRangeFault(const BallDescription& ball, const StageRanges& ranges = kDocumentRanges);
/// "" when every value of `ball` is inside `ranges`; otherwise a message naming
/// the first value outside, e.g. "\"px\" is 12, outside 1 to 9".
std::string rangeFault(const BallDescription& ball, const StageRanges& ranges = kDocumentRanges);

/// How every message names a ball: by its cell, "ball at px 3, py 2".
std::string ballName(const BallDescription& ball);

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

/// Every reason a stage file could not hold `balls` as they stand, each on the
/// ball it concerns: a value outside `ranges` (rangeFault), a cell an earlier
/// ball holds already, a ball past the 81st. In list order.
std::vector<BallProblem> stageBallProblems(const std::vector<BallDescription>& balls,
                                           const StageRanges& ranges = kDocumentRanges);

/// True when `text` is exactly a decimal integer: an optional sign, then
/// digits and nothing else. Every other text the readers take by its leading
/// digits, which a written stage would not keep ("1.9" is read as 1).
bool isPlainInteger(const std::string& text);
