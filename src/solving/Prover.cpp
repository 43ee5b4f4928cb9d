#include "solving/Prover.h"

#include <exception>
#include <system_error>

Prover::Prover(DropGridShape grid, DropPlayerFactory players, int keep)
    : grid_(std::move(grid)), players_(std::move(players)), keep_(keep), total_(grid_.dropCount()) {
    results_.assign(total_, DropResult::Undecided);
    frames_.assign(total_, 0);
    const unsigned jobs = grid_.workerCount();
    working_ = jobs;
    for (unsigned j = 0; j < jobs; ++j) {
        try {
            workers_.emplace_back(&Prover::work, this);
        } catch (const std::system_error& e) {
            // Fewer workers than asked for: those started play every drop.
            working_ -= jobs - j;
            if (workers_.empty()) error_ = std::string("cannot start a worker thread: ") + e.what();
            break;
        }
    }
}

Prover::~Prover() { cancel(); }

double Prover::progress() const {
    return total_ ? double(played_.load(std::memory_order_relaxed)) / double(total_) : 1.0;
}

void Prover::work() {
    auto fail = [this](const std::string& error) {
        std::lock_guard lock(errorMutex_);
        if (error_.empty()) error_ = error;
        stop_ = true;
    };
    try {
        std::unique_ptr<DropPlayer> player = players_();
        for (size_t i = next_++; i < total_ && !stop_; i = next_++) {
            DropOutcome outcome = player->play(grid_.drop(i), grid_.limit);
            if (!outcome.error.empty()) {
                fail(outcome.error);
                break;
            }
            results_[i] = outcome.result;
            frames_[i] = outcome.frames;
            played_.fetch_add(1, std::memory_order_relaxed);
        }
    } catch (const std::exception& e) {
        fail(std::string("a drop could not be played: ") + e.what());
    }
    working_.fetch_sub(1, std::memory_order_release);
}

void Prover::joinWorkers() {
    for (std::thread& t : workers_)
        if (t.joinable()) t.join();
}

void Prover::cancel() {
    stop_ = true;
    joinWorkers();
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
    if (report.error.empty()) rankClearingDrops(grid_, report, keep_);
    report_ = std::move(report);
    return &*report_;
}

GridReport solveGrid(const DropGridShape& grid, const DropPlayerFactory& players, int keep) {
    Prover prover(grid, players, keep);
    prover.wait();
    return *prover.report();
}
