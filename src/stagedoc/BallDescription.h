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
/// each ball was described on, every fault found, and the departures from the
/// published format that the reader still accepts (they leave `ok` true).
struct StageReading {
    std::vector<BallDescription> balls;
    std::vector<int> ballLines;
    std::vector<StageProblem> problems;
    std::vector<StageProblem> formatFaults;
    bool ok() const { return problems.empty(); }
};
