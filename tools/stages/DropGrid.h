#pragma once
// A grid of drops played on one stage: every ball size × field x × lift time,
// each drop one attempt of the real game headless (simulateAttempt), spread
// over worker threads with one HeadlessGame per thread.

#include <cstdint>
#include <string>
#include <vector>

#include "screens/game/StageSimulation.h"

/// The drops to try. The defaults are the full grid: 3 sizes × x 0, 8, …, 640 ×
/// lift times 0, 0.1, …, 8 s.
struct DropGridShape {
    std::vector<int> sizeTags{0, 1, 2};
    double xStep = 8;      ///< field units between drop positions, from 0 to 640
    double atStep = 0.1;   ///< seconds between lift times, from 0 to atMax
    double atMax = 8;
    double limit = 30;     ///< seconds after the choice after which an attempt is undecided
    int jobs = 0;          ///< worker threads; 0 means one per core

    int xCount() const;
    int atCount() const;
    /// The drop position and lift time of grid index `xi`, `ai`.
    float xAt(int xi) const;
    double atAt(int ai) const;
    /// The number of drops: sizes × positions × lift times.
    size_t dropCount() const;
    /// Sets the size, x and lift time of drop `i` (ordered by size, then x, then
    /// lift time) in `request`.
    void setDrop(size_t i, SimulationRequest& request) const;
};

/// One drop of the grid as `sim` arguments.
struct GridDrop {
    int sizeTag = 0;
    float x = 0;
    double at = 0;
    uint64_t frames = 0;        ///< frames from the choice to the clear
    int clearingNeighbours = 0; ///< of the 8 grid neighbours (same size), how many clear too
};

struct GridReport {
    int tried = 0;
    int cleared = 0;
    /// Every drop's result, by size, then x, then lift time.
    std::vector<SimulationOutcome::Result> results;
    std::vector<uint64_t> frames;
    /// Clearing drops, most robust first (most clearing neighbours, then fewest frames).
    std::vector<GridDrop> best;
    /// Set when the stage could not be played at all.
    std::string error;

    double clearRate() const { return tried ? double(cleared) / tried : 0; }
};

/// Plays every drop of `grid` on `source` and keeps the best `keep` clearing drops.
/// `resourceDir` is the packed resources folder each worker's game reads.
GridReport solveGrid(const StageSource& source, const DropGridShape& grid, const std::string& resourceDir,
                     int keep = 3);

/// "cleared/tried (percent)", e.g. "1234/19683 (6.27%)".
std::string clearRateText(const GridReport& report);
/// The drop as sim arguments: "--size S --x X --at T".
std::string simArguments(const GridDrop& drop);
/// A lift time or position without trailing zeros ("2.3", "0", "320").
std::string shortNumber(double value);
