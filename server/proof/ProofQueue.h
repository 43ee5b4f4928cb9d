#pragma once
// Proofs wait here for a worker thread: a bounded queue, so a flood of
// uploads is refused at once (the caller answers 503 with Retry-After)
// instead of piling up. Each worker plays with its own referee.

#include <atomic>
#include <condition_variable>
#include <deque>
#include <functional>
#include <mutex>
#include <optional>
#include <thread>
#include <vector>

#include "proof/ProofReferee.h"

namespace stageserver {

class ProofQueue {
public:
    /// Called on a worker thread with the verdict, or with nullopt when the
    /// queue stopped before the proof was played.
    using Done = std::function<void(std::optional<Verdict>)>;

    /// `workers` threads (at least one), at most `capacity` proofs waiting.
    ProofQueue(RefereeFactory referees, unsigned workers, size_t capacity);
    /// Stops the workers; proofs still waiting get nullopt.
    ~ProofQueue();

    /// Queues a proof; false (and `done` is never called) when the queue is full.
    bool submit(std::string document, ProofDrop drop, Done done);

    /// Proofs waiting, being played, played in all and refused for a full queue.
    size_t waiting() const;
    size_t playing() const { return playing_; }
    uint64_t played() const { return played_; }
    uint64_t refused() const { return refused_; }
    size_t capacity() const { return capacity_; }

private:
    struct Job {
        std::string document;
        ProofDrop drop;
        Done done;
    };
    void work();

    RefereeFactory referees_;
    size_t capacity_;
    mutable std::mutex mutex_;
    std::condition_variable ready_;
    std::deque<Job> jobs_;
    bool stopping_ = false;
    std::atomic<size_t> playing_{0};
    std::atomic<uint64_t> played_{0}, refused_{0};
    std::vector<std::thread> workers_;
};

}  // namespace stageserver
