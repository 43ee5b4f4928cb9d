#pragma once
// New stages kept by a thread of its own, many in one transaction: a write
// that is answered waits for its flush to the disk, and one flush for all
// the stages that came while the last one was under way lets uploads go as
// fast as their proofs are played instead of one flush at a time. The thread
// that hands a stage over never waits for the disk.

#include <condition_variable>
#include <deque>
#include <exception>
#include <functional>
#include <mutex>
#include <thread>

#include "store/Store.h"

namespace stageserver {

class StageWriter {
public:
    /// Called on the writer's thread: the stage's id (and whether it is new),
    /// or the error that kept it (and every stage written with it) out.
    using Done = std::function<void(const Store::Inserted* kept, std::exception_ptr error)>;

    explicit StageWriter(Store& store);
    /// Keeps every stage handed over before it returns.
    ~StageWriter();

    /// Hands `stage` over; `done` is called once it is on the disk or refused.
    void insert(Store::NewStage stage, Done done);

private:
    /// The most stages a transaction takes.
    static constexpr size_t kMostAtOnce = 256;
    void run();
    void insertAlone(const Store::NewStage& stage, const Done& done);

    Store& store_;
    std::mutex mutex_;
    std::condition_variable ready_;
    std::deque<std::pair<Store::NewStage, Done>> waiting_;
    bool stopping_ = false;
    std::thread thread_;
};

}  // namespace stageserver
