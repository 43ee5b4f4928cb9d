#pragma once
// A grid of drops on one stage: every ball size × field x × lift time. The
// grid's shape, one drop and how it ended, who plays it (a DropPlayer, one per
// worker thread, made by the caller), and the report of a whole grid: every
// result, the clear rate and the most robust clearing drops. Prover.h plays a
// grid on worker threads.

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "play/PlayDrop.h"  // Drop, DropResult

/// The field's width in field units: a drop's x is from 0 to it.
constexpr double kFieldWidth = 640;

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
    /// The index of the drop of size index `s` (into sizeTags), position `xi` and lift `ai`.
    size_t index(size_t s, int xi, int ai) const { return (s * size_t(xCount()) + size_t(xi)) * size_t(atCount()) + size_t(ai); }
    /// Drop `i`, the drops ordered by size, then x, then lift time.
    Drop drop(size_t i) const;
    /// The worker threads to start for it: `jobs`, or one per core, never more than drops.
    unsigned workerCount() const;
    /// True when `other` plays the same drops (the workers left aside).
    bool sameDrops(const DropGridShape& other) const {
        return sizeTags == other.sizeTags && xStep == other.xStep && atStep == other.atStep && atMax == other.atMax &&
               limit == other.limit;
    }
};

/// How one drop ended.
struct DropOutcome {
    DropResult result = DropResult::Undecided;
    uint64_t frames = 0;  ///< frames from the choice to the end (or the limit)
    /// Set when the stage could not be played at all; the rest is then meaningless.
    std::string error;
};

/// Plays drops on one stage, one after another, on the thread that made it.
class DropPlayer {
public:
    virtual ~DropPlayer() = default;
    /// Plays `drop`, undecided after `limit` seconds.
    virtual DropOutcome play(const Drop& drop, double limit) = 0;
};

/// Makes a player on the calling thread; each worker calls it once.
using DropPlayerFactory = std::function<std::unique_ptr<DropPlayer>()>;

/// A clearing drop of the grid, with how robust it is.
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
    /// Every drop's result, by size, then x, then lift time (DropGridShape::index).
    std::vector<DropResult> results;
    std::vector<uint64_t> frames;
    /// Clearing drops, most robust first (most clearing neighbours, then fewest frames).
    std::vector<GridDrop> best;
    /// Set when the stage could not be played at all.
    std::string error;

    double clearRate() const { return tried ? double(cleared) / tried : 0; }
    /// The share of the drops of size index `s` that clear.
    double sizeClearRate(const DropGridShape& grid, size_t s) const;
};

/// Counts the tried and clearing drops of `report` (whose results and frames
/// are filled) and keeps the best `keep` clearing drops.
void rankClearingDrops(const DropGridShape& grid, GridReport& report, int keep);

/// "cleared/tried (percent)", e.g. "1234/19683 (6.27%)".
std::string clearRateText(const GridReport& report);
