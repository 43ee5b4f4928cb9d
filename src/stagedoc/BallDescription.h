#pragma once
// The five integers that describe one stage ball. Level files and stage
// documents both come down to a list of these, in creation order.

#include <string>
#include <vector>

struct BallDescription {
    int px = 0;    ///< grid column: the ball starts at x = px × 64
    int py = 0;    ///< grid row below the bottom edge: y = B − py × 64
    int mx = 0;    ///< horizontal speed step: vx = mx × 40 units per second
    int my = 0;    ///< vertical speed step: vy = my × 40 + 200 units per second
    int size = 5;  ///< size step: diameter = size × 5 + 35
    bool operator==(const BallDescription&) const = default;
};

/// One fault found while reading a stage, with the 1-based line it is on.
struct StageProblem {
    int line = 0;
    std::string message;
    bool operator==(const StageProblem&) const = default;
};

/// What reading a level file or a stage document yields: the balls, the line
/// each ball was described on, every fault found, and two kinds of departure
/// that the game reads past (they leave `ok` true): `formatFaults`, not in the
/// published format but kept by value in any written form (values as JSON
/// numbers), and `losses`, what writing the stage again would drop or change
/// (a member or field the reader ignores, a value read by its leading digits
/// only, a document without "balls", a level file's first ball where its
/// header should be, text after the document).
struct StageReading {
    std::vector<BallDescription> balls;
    std::vector<int> ballLines;
    std::vector<StageProblem> problems;
    std::vector<StageProblem> formatFaults;
    std::vector<StageProblem> losses;
    bool ok() const { return problems.empty(); }
};
