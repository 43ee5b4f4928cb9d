/*
 * Hands out drop indices in order under a mutex, plays each drop outside it, and builds the ranked
 * report once nobody is playing. Workers loop through take() and playDrop(); a run on the caller
 * goes through the same two, one drop per playOneHere(). An error or a cancel goes through stop(),
 * which wakes the sleeping threads and keeps further drops from being taken. The result vectors
 * are ready for the report only when working_ is 0 and the threads are joined.
 */
#include "solving/Prover.h"

#include <algorithm>
#include <chrono>
#include <exception>
#include <system_error>

Prover::Prover(DropGridShape grid, DropPlayerFactory players, int keep, Pace pace)
    : grid_(std::move(grid)), players_(std::move(players)), keep_(keep), pace_(pace), total_(grid_.dropCount()),
      allowed_(pace == Pace::Paced ? 0 : total_) {
    results_.assign(total_, DropResult::Undecided);
    frames_.assign(total_, 0);
    if (pace_ == Pace::OnCaller) {
        working_ = 1;  // the caller, until its last drop
        return;
    }
    const unsigned jobs = grid_.workerCount();
    // Set in full before any thread starts, since a fast worker may count itself out while others
    // are still being started.
    working_ = jobs;
    for (unsigned j = 0; j < jobs; ++j) {
        try {
            workers_.emplace_back(&Prover::work, this);
        } catch (const std::system_error& e) {
            // Fewer workers than asked for: those started play every drop.
            working_ -= jobs - j;
            // With no worker started working_ is 0, so report() gives this error at once.
            if (workers_.empty()) error_ = std::string("cannot start a worker thread: ") + e.what();
            break;
        }
    }
}

Prover::~Prover() { cancel(); }

double Prover::progress() const {
    return total_ ? double(played_.load(std::memory_order_relaxed)) / double(total_) : 1.0;
}

std::optional<size_t> Prover::take() {
    std::unique_lock lock(mutex_);
    // Stopping and running out of drops also end the wait, or a paced worker could sleep on and
    // block the join. Unpaced runs have allowed_ equal to total_ and do not wait here.
    allowance_.wait(lock, [this] { return stop_ || next_ >= total_ || next_ < allowed_; });
    if (stop_ || next_ >= total_) return std::nullopt;
    return next_++;
}

void Prover::stop(const std::string& error) {
    {
        std::lock_guard lock(mutex_);
        if (error_.empty()) error_ = error;
        stop_ = true;
    }
    allowance_.notify_all();
    progressed_.notify_all();
}

bool Prover::playDrop(DropPlayer& player, size_t i) {
    DropOutcome outcome = player.play(grid_.drop(i), grid_.limit);
    if (!outcome.error.empty()) {
        stop(outcome.error);
        return false;
    }
    // Needs no lock: take() gives out each index once, and the vectors got their full size before
    // the workers started.
    results_[i] = outcome.result;
    frames_[i] = outcome.frames;
    {
        std::lock_guard lock(mutex_);
        // Counted under the mutex so that a waiter cannot miss the wake-up between testing its
        // condition and falling asleep.
        played_.fetch_add(1, std::memory_order_relaxed);
    }
    progressed_.notify_all();
    return true;
}

void Prover::work() {
    try {
        std::unique_ptr<DropPlayer> player = players_();
        while (std::optional<size_t> i = take())
            if (!playDrop(*player, *i)) break;
    } catch (const std::exception& e) {
        stop(std::string("a drop could not be played: ") + e.what());
    }
    {
        std::lock_guard lock(mutex_);
        working_.fetch_sub(1, std::memory_order_release);
    }
    progressed_.notify_all();
}

bool Prover::playOneHere() {
    if (pace_ != Pace::OnCaller || working_ == 0) return false;
    bool more = false;
    try {
        if (!callerPlayer_) callerPlayer_ = players_();
        if (std::optional<size_t> i = take()) more = playDrop(*callerPlayer_, *i);
    } catch (const std::exception& e) {
        stop(std::string("a drop could not be played: ") + e.what());
    }
    // Reached when no drop was left, the stage failed or the player threw. The last drop itself
    // still returns true, so it takes one more call to end the run.
    if (!more) {
        callerPlayer_.reset();
        working_.store(0, std::memory_order_release);
    }
    return more;
}

void Prover::playHere(double seconds) {
    const auto until = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
    while (playOneHere() && std::chrono::steady_clock::now() < until) {
    }
}

void Prover::allow(size_t drops) {
    {
        std::lock_guard lock(mutex_);
        allowed_ = std::max(allowed_, drops);
    }
    allowance_.notify_all();
}

// In a paced run the allowance must cover `drops`, or this blocks until another thread raises it
// or the run stops.
void Prover::waitForPlayed(size_t drops) {
    const size_t wanted = std::min(drops, total_);
    if (pace_ == Pace::OnCaller) {
        // For the whole grid the loop goes on past the last drop to the call that finds none left,
        // which sets working_ to 0 and makes report() ready.
        while ((wanted == total_ || played_ < wanted) && playOneHere()) {
        }
        return;
    }
    std::unique_lock lock(mutex_);
    // Once every drop is played, or the run stopped, the workers are waited for
    // too: report() is ready when this returns.
    progressed_.wait(lock, [&] { return working_ == 0 || (!stop_ && wanted < total_ && played_ >= wanted); });
}

void Prover::joinWorkers() {
    for (std::thread& t : workers_)
        if (t.joinable()) t.join();
}

void Prover::cancel() {
    stop("");
    // Joined before the results are cleared, because a worker may still be writing its last one.
    joinWorkers();
    if (pace_ == Pace::OnCaller) {
        callerPlayer_.reset();
        working_.store(0, std::memory_order_release);
    }
    // A report already made survives a cancel and is still returned.
    cancelled_ = !report_;
    if (cancelled_) {
        results_.clear();
        frames_.clear();
    }
}

void Prover::wait() { joinWorkers(); }

const GridReport* Prover::report() {
    if (report_) return &*report_;
    if (cancelled_ || running()) return nullptr;
    joinWorkers();  // every worker has left its loop: this returns at once
    GridReport report;
    report.results = std::move(results_);
    report.frames = std::move(frames_);
    report.error = error_;
    // With an error the counts stay 0 and the best list stays empty.
    if (report.error.empty()) rankClearingDrops(grid_, report, keep_);
    report_ = std::move(report);
    return &*report_;
}

GridReport solveGrid(const DropGridShape& grid, const DropPlayerFactory& players, int keep) {
    Prover prover(grid, players, keep);
    prover.wait();
    return *prover.report();
}
