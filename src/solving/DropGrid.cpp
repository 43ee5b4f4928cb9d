/*
 * Turns a drop's place in the grid into one running index and back, and turns results stored by
 * that index into counts, rates and a ranking. The counts of positions and times are worked out
 * from the steps on each call, so the shape must stay the same between filling a report and
 * ranking it. Ranking reads one result and one frame count per drop and does not check the
 * lengths.
 */
#include "solving/DropGrid.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <thread>

namespace {

// Added before rounding down, as a quotient can fall just short of a whole number: 0.3 / 0.1 gives
// 2.9999999999999996, which would lose the last step.
constexpr double kEpsilon = 1e-9;

// Clearing drops of the same size among the 8 neighbours of (xi, ai).
int clearingNeighbours(const DropGridShape& grid, const GridReport& report, size_t s, int xi, int ai) {
    const int nx = grid.xCount(), na = grid.atCount();
    int count = 0;
    for (int dx = -1; dx <= 1; ++dx)
        for (int da = -1; da <= 1; ++da) {
            int x = xi + dx, a = ai + da;
            // Places off the grid count as not clearing, so a corner drop reaches 3 at most.
            if ((dx == 0 && da == 0) || x < 0 || x >= nx || a < 0 || a >= na) continue;
            count += report.results[grid.index(s, x, a)] == DropResult::Cleared;
        }
    return count;
}

}  // namespace

int DropGridShape::xCount() const { return int(std::floor(kFieldWidth / xStep + kEpsilon)) + 1; }
int DropGridShape::atCount() const { return int(std::floor(atMax / atStep + kEpsilon)) + 1; }
float DropGridShape::xAt(int xi) const { return float(xi * xStep); }
double DropGridShape::atAt(int ai) const { return ai * atStep; }
size_t DropGridShape::dropCount() const { return sizeTags.size() * size_t(xCount()) * size_t(atCount()); }

Drop DropGridShape::drop(size_t i) const {
    // The inverse of index(). With the defaults na is 81 and perSize 6561, so drop 6644 is size
    // index 1 with 83 left over: position 1 (x = 8), lift 2 (0.2 s).
    const size_t na = size_t(atCount()), perSize = size_t(xCount()) * na;
    return {sizeTags[i / perSize], xAt(int(i % perSize / na)), atAt(int(i % na))};
}

unsigned DropGridShape::workerCount() const {
    unsigned n = jobs > 0 ? unsigned(jobs) : std::max(1u, std::thread::hardware_concurrency());
    // At least one worker even for an empty grid; hardware_concurrency() may also return 0.
    return unsigned(std::min<size_t>(n, std::max<size_t>(dropCount(), 1)));
}

double GridReport::sizeClearRate(const DropGridShape& grid, size_t s) const {
    const size_t perSize = size_t(grid.xCount()) * size_t(grid.atCount());
    if (perSize == 0 || results.size() < (s + 1) * perSize) return 0;
    auto begin = results.begin() + std::ptrdiff_t(s * perSize);
    return double(std::count(begin, begin + std::ptrdiff_t(perSize), DropResult::Cleared)) / double(perSize);
}

void rankClearingDrops(const DropGridShape& grid, GridReport& report, int keep) {
    const int nx = grid.xCount(), na = grid.atCount();
    std::vector<GridDrop> clearing;
    for (size_t s = 0; s < grid.sizeTags.size(); ++s)
        for (int xi = 0; xi < nx; ++xi)
            for (int ai = 0; ai < na; ++ai) {
                size_t i = grid.index(s, xi, ai);
                if (report.results[i] != DropResult::Cleared) continue;
                clearing.push_back({grid.sizeTags[s], grid.xAt(xi), grid.atAt(ai), report.frames[i],
                                    clearingNeighbours(grid, report, s, xi, ai)});
            }
    report.tried = int(grid.dropCount());
    report.cleared = int(clearing.size());
    std::stable_sort(clearing.begin(), clearing.end(), [](const GridDrop& a, const GridDrop& b) {
        if (a.clearingNeighbours != b.clearingNeighbours) return a.clearingNeighbours > b.clearingNeighbours;
        return a.frames < b.frames;
    });
    // Cut only after the counts are taken; a negative `keep` keeps none.
    clearing.resize(std::min<size_t>(clearing.size(), size_t(std::max(keep, 0))));
    report.best = std::move(clearing);
}

std::string clearRateText(const GridReport& report) {
    char percent[32];
    std::snprintf(percent, sizeof percent, "%.2f%%", 100 * report.clearRate());
    return std::to_string(report.cleared) + "/" + std::to_string(report.tried) + " (" + percent + ")";
}
