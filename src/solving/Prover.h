#pragma once
// Plays a grid of drops on worker threads while the caller goes on: the
// caller (the main thread of a screen) reads the progress every frame, may
// cancel at any time, and takes the report once every drop has been played.
// The workers share nothing with the caller but the drop counters; each
// writes only its own drops' results, which the caller reads after it has
// joined them.
//
// A paced run plays no drop beyond an allowance that the caller raises: a
// headless replay lets so many drops be played per frame and waits for them,
// so that every frame shows the same progress on every run and machine.
//
// A run on the caller starts no thread: the caller plays the drops itself, a
// slice at a time (playHere), on a thread of its own without a game of its
// own (the page's proof worker: a drop's game takes the thread's engine).

#include <atomic>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <optional>
#include <thread>
#include <vector>

#include "solving/DropGrid.h"
#include "solving/ProofRun.h"

class Prover final : public ProofRun {
public:
    /// How the drops are played: by workers as fast as they can, by workers
    /// within an allowance (see allow), or on the caller's thread (playHere).
    enum class Pace { Free, Paced, OnCaller };

    /// Starts grid.workerCount() workers (none on the caller); each makes its
    /// player with `players` on its own thread and plays the next unplayed
    /// drop until none is left. The report keeps the best `keep` clearing
    /// drops. A paced run starts with an allowance of no drop.
    Prover(DropGridShape grid, DropPlayerFactory players, int keep = 3, Pace pace = Pace::Free);
    /// Cancels the run (see cancel).
    ~Prover() override;
    Prover(const Prover&) = delete;
    Prover& operator=(const Prover&) = delete;

    /// The share of the drops played so far, from 0 to 1.
    double progress() const override;
    /// True while a worker is still playing.
    bool running() const { return working_.load(std::memory_order_acquire) > 0; }
    /// Stops every worker after the drop it is playing and waits for them. No
    /// report is made, then or later.
    void cancel() override;
    /// Waits until every worker has stopped.
    void wait();
    /// A paced run: lets the workers play the drops below `drops` (never fewer than allowed before).
    void allow(size_t drops);
    /// Waits until `drops` drops have been played; for all of them, or a run
    /// that stopped, until every worker has stopped (report() is then ready).
    /// A run on the caller plays them here instead.
    void waitForPlayed(size_t drops);
    /// A run on the caller: plays drops on this thread for about `seconds`
    /// (at least one drop while any is left). Other runs: nothing.
    void playHere(double seconds);
    /// The number of drops of the grid.
    size_t dropCount() const { return total_; }
    /// The report once every worker has stopped (it waits for none); nullptr
    /// while they play and after cancel. A stage that could not be played
    /// gives a report with its error.
    const GridReport* report() override;
    const DropGridShape& grid() const { return grid_; }

private:
    void work();
    /// Plays drop `i` with `player` and keeps its result; false (the run
    /// stopped with the drop's error) when the stage could not be played.
    bool playDrop(DropPlayer& player, size_t i);
    /// A run on the caller: plays the next drop here; false once none is left
    /// or the run stopped (the caller's player is then gone).
    bool playOneHere();
    /// The index of the next drop to play, waiting for the allowance; nullopt when the worker is to stop.
    std::optional<size_t> take();
    /// Ends the run early: a worker's error (the first one is kept) or a cancel ("").
    void stop(const std::string& error);
    void joinWorkers();

    DropGridShape grid_;
    DropPlayerFactory players_;
    int keep_;
    Pace pace_;
    size_t total_;
    std::atomic<size_t> played_{0};
    std::atomic<unsigned> working_{0};
    std::mutex mutex_;  // guards the members up to the condition variables
    size_t next_ = 0;
    size_t allowed_;
    bool stop_ = false;
    std::string error_;  // the first worker's error
    std::condition_variable allowance_, progressed_;
    // Written by the workers, one element per drop, read only after joining them.
    std::vector<DropResult> results_;
    std::vector<uint64_t> frames_;
    std::vector<std::thread> workers_;
    std::unique_ptr<DropPlayer> callerPlayer_;  // a run on the caller's player, made at its first drop
    std::optional<GridReport> report_;
    bool cancelled_ = false;
};

/// Plays every drop of `grid` with players from `players` and waits for the
/// report (the stage tool's solve).
GridReport solveGrid(const DropGridShape& grid, const DropPlayerFactory& players, int keep = 3);
