/*
 * Hands proofs from submit() to a fixed set of worker threads, first come, first served. A proof
 * is played without the lock, and its callback runs on the worker's thread; jobs still waiting at
 * destruction get an empty answer from the destroying thread.
 */
#include "proof/ProofQueue.h"

namespace stageserver {

ProofQueue::ProofQueue(RefereeFactory referees, unsigned workers, size_t capacity)
    : referees_(std::move(referees)), capacity_(capacity) {
    for (unsigned i = 0; i < std::max(1u, workers); ++i) workers_.emplace_back([this] { work(); });
}

ProofQueue::~ProofQueue() {
    std::deque<Job> left;
    {
        std::lock_guard lock(mutex_);
        stopping_ = true;
        left.swap(jobs_);
    }
    ready_.notify_all();
    for (std::thread& t : workers_) t.join();
    // Called after the lock is released, so a callback may use the queue's methods without a
    // deadlock.
    for (Job& job : left) job.done(std::nullopt);
}

bool ProofQueue::submit(std::string document, ProofDrop drop, Done done) {
    {
        std::lock_guard lock(mutex_);
        // Only waiting jobs count: with capacity 4 and 2 busy workers, 6 proofs can be held.
        if (stopping_ || jobs_.size() >= capacity_) {
            ++refused_;
            return false;
        }
        jobs_.push_back({std::move(document), drop, std::move(done)});
    }
    ready_.notify_one();
    return true;
}

size_t ProofQueue::waiting() const {
    std::lock_guard lock(mutex_);
    return jobs_.size();
}

void ProofQueue::work() {
    // The referee lives on this thread: the game it runs keeps per-thread state.
    std::unique_ptr<ProofReferee> referee;
    for (;;) {
        Job job;
        {
            std::unique_lock lock(mutex_);
            ready_.wait(lock, [this] { return stopping_ || !jobs_.empty(); });
            // Checked before taking a job, so stopping doesn't wait for the backlog.
            if (stopping_) return;
            job = std::move(jobs_.front());
            jobs_.pop_front();
            ++playing_;
        }
        if (!referee) referee = referees_();
        Verdict verdict = referee->play(job.document, job.drop);
        --playing_;
        ++played_;
        job.done(std::move(verdict));
    }
}

}  // namespace stageserver
