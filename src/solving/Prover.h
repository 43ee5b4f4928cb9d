#pragma once
// Plays a grid of drops on worker threads while the caller goes on: the
// caller (the main thread of a screen) reads the progress every frame, may
// cancel at any time, and takes the report once every drop has been played.
// The workers share nothing with the caller but the drop counters; each
// writes only its own drops' results, which the caller reads after it has
// joined them.

#include <atomic>
#include <mutex>
#include <optional>
#include <thread>
#include <vector>

#include "solving/DropGrid.h"

class Prover {
public:
    /// Starts grid.workerCount() workers; each makes its player with `players`
    /// on its own thread and plays the next unplayed drop until none is left.
    /// The report keeps the best `keep` clearing drops.
    Prover(DropGridShape grid, DropPlayerFactory players, int keep = 3);
    /// Cancels the run (see cancel).
    ~Prover();
    Prover(const Prover&) = delete;
    Prover& operator=(const Prover&) = delete;

    /// The share of the drops played so far, from 0 to 1.
    double progress() const;
    /// True while a worker is still playing.
    bool running() const { return working_.load(std::memory_order_acquire) > 0; }
    /// Stops every worker after the drop it is playing and waits for them. No
    /// report is made, then or later.
    void cancel();
    /// Waits until every worker has stopped.
    void wait();
    /// The report once every worker has stopped (it waits for none); nullptr
    /// while they play and after cancel. A stage that could not be played
    /// gives a report with its error.
    const GridReport* report();
    const DropGridShape& grid() const { return grid_; }

private:
    void work();
    void joinWorkers();

    DropGridShape grid_;
    DropPlayerFactory players_;
    int keep_;
    size_t total_;
    std::atomic<size_t> next_{0};
    std::atomic<size_t> played_{0};
    std::atomic<bool> stop_{false};
    std::atomic<unsigned> working_{0};
    std::mutex errorMutex_;
    std::string error_;  // the first worker's error, under errorMutex_
    // Written by the workers, one element per drop, read only after joining them.
    std::vector<DropResult> results_;
    std::vector<uint64_t> frames_;
    std::vector<std::thread> workers_;
    std::optional<GridReport> report_;
    bool cancelled_ = false;
};

/// Plays every drop of `grid` with players from `players` and waits for the
/// report (the stage tool's solve).
GridReport solveGrid(const DropGridShape& grid, const DropPlayerFactory& players, int keep = 3);
