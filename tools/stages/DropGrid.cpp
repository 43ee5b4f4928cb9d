/*
 * Plays a stage once for each drop of a size × x × lift-time grid and ranks the drops that clear
 * it. solveGrid sizes flat arrays, lets its workers claim indices from one atomic counter, and
 * ranks the clearing drops only after all workers have joined. The flat order (size, then x, then
 * lift time) is written out separately in setDrop, clearingNeighbours and the final scan, so the
 * three have to change together.
 */
#include "DropGrid.h"

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstdio>
#include <mutex>
#include <thread>

#include "QuietHost.h"
#include "Verbs.h"

namespace {

// Saves the last grid position when a quotient falls just short of a whole number: 0.3 / 0.1 gives
// 2.9999999999999996, which would floor to 2 instead of 3.
constexpr double kEpsilon = 1e-9;

// Clearing drops of the same size among the 8 neighbours of (xi, ai).
int clearingNeighbours(const DropGridShape& grid, const GridReport& report, int s, int xi, int ai) {
    const int nx = grid.xCount(), na = grid.atCount();
    int count = 0;
    for (int dx = -1; dx <= 1; ++dx)
        for (int da = -1; da <= 1; ++da) {
            int x = xi + dx, a = ai + da;
            // Neighbours outside the grid count as not clearing, so a corner drop reaches at most
            // 3 and any other border drop at most 5.
            if ((dx == 0 && da == 0) || x < 0 || x >= nx || a < 0 || a >= na) continue;
            count += report.results[(size_t(s) * nx + x) * na + a] == SimulationOutcome::Result::Cleared;
        }
    return count;
}

}  // namespace

// The extra 1 counts both ends: 640 / 8 is 80 steps but 81 positions.
int DropGridShape::xCount() const { return int(std::floor(kFieldWidth / xStep + kEpsilon)) + 1; }
int DropGridShape::atCount() const { return int(std::floor(atMax / atStep + kEpsilon)) + 1; }
float DropGridShape::xAt(int xi) const { return float(xi * xStep); }
double DropGridShape::atAt(int ai) const { return ai * atStep; }
size_t DropGridShape::dropCount() const { return sizeTags.size() * size_t(xCount()) * size_t(atCount()); }

// The inverse of the flat index. With 81 × 81 drops per size, drop 6726 is size index 1 (6726 /
// 6561), x index 2 (165 / 81) and lift index 3. Source and limit stay as the caller set them.
void DropGridShape::setDrop(size_t i, SimulationRequest& request) const {
    const size_t na = size_t(atCount()), perSize = size_t(xCount()) * na;
    request.sizeTag = sizeTags[i / perSize];
    request.x = xAt(int(i % perSize / na));
    request.at = atAt(int(i % na));
}

GridReport solveGrid(const StageSource& source, const DropGridShape& grid, const std::string& resourceDir, int keep) {
    GridReport report;
    const int nx = grid.xCount(), na = grid.atCount();
    const size_t total = grid.dropCount();
    // Sized before the threads start; each worker then writes only the elements it claimed, so
    // these writes need no lock.
    report.results.assign(total, SimulationOutcome::Result::Undecided);
    report.frames.assign(total, 0);

    std::atomic<size_t> next{0};
    std::atomic<bool> failed{false};
    std::mutex errorMutex;
    auto work = [&] {
        QuietHost::installOnThisThread();
        HeadlessGameOptions options;
        options.resourceDir = resourceDir;
        HeadlessGame game(options);  // the engine is per thread: one game per worker
        SimulationRequest request;
        request.source = source;
        request.limit = grid.limit;
        for (size_t i = next++; i < total && !failed; i = next++) {
            grid.setDrop(i, request);
            SimulationOutcome outcome = simulateAttempt(game, request);
            if (!outcome.error.empty()) {
                // Keeps the first error only. The other workers finish their current attempt and
                // stop before the next one.
                std::lock_guard lock(errorMutex);
                if (report.error.empty()) report.error = outcome.error;
                failed = true;
                return;
            }
            report.results[i] = outcome.result;
            report.frames[i] = outcome.frames;
        }
    };
    // hardware_concurrency may return 0 when the number is unknown, hence the floor of 1.
    unsigned jobs = grid.jobs > 0 ? unsigned(grid.jobs) : std::max(1u, std::thread::hardware_concurrency());
    jobs = unsigned(std::min<size_t>(jobs, std::max<size_t>(total, 1)));
    std::vector<std::thread> workers;
    // Starts at 1 because the calling thread is a worker too: 8 jobs mean 7 new threads.
    for (unsigned j = 1; j < jobs; ++j) workers.emplace_back(work);
    work();
    for (std::thread& t : workers) t.join();
    if (!report.error.empty()) return report;

    std::vector<GridDrop> clearing;
    for (size_t s = 0; s < grid.sizeTags.size(); ++s)
        for (int xi = 0; xi < nx; ++xi)
            for (int ai = 0; ai < na; ++ai) {
                size_t i = (s * nx + xi) * na + ai;
                if (report.results[i] != SimulationOutcome::Result::Cleared) continue;
                clearing.push_back({grid.sizeTags[s], grid.xAt(xi), grid.atAt(ai), report.frames[i],
                                    clearingNeighbours(grid, report, int(s), xi, ai)});
            }
    report.tried = int(total);
    report.cleared = int(clearing.size());
    // Stable, so full ties stay in grid order and the ranking doesn't depend on thread timing.
    std::stable_sort(clearing.begin(), clearing.end(), [](const GridDrop& a, const GridDrop& b) {
        if (a.clearingNeighbours != b.clearingNeighbours) return a.clearingNeighbours > b.clearingNeighbours;
        return a.frames < b.frames;
    });
    clearing.resize(std::min<size_t>(clearing.size(), size_t(std::max(keep, 0))));
    report.best = std::move(clearing);
    return report;
}

std::string shortNumber(double value) {
    // Three decimals guarantee a point at which the zero stripping stops: "320.000" becomes "320."
    // and then "320", not "32". A tiny negative such as -0.0001 ends as "-0" and is returned as
    // "0".
    char text[32];
    std::snprintf(text, sizeof text, "%.3f", value);
    std::string s = text;
    while (s.back() == '0') s.pop_back();
    if (s.back() == '.') s.pop_back();
    return s == "-0" ? "0" : s;
}

std::string clearRateText(const GridReport& report) {
    char percent[32];
    std::snprintf(percent, sizeof percent, "%.2f%%", 100 * report.clearRate());
    return std::to_string(report.cleared) + "/" + std::to_string(report.tried) + " (" + percent + ")";
}

std::string simArguments(const GridDrop& drop) {
    return "--size " + std::to_string(drop.sizeTag) + " --x " + shortNumber(drop.x) + " --at " + shortNumber(drop.at);
}
