/*
 * Collects stages from other threads and writes them in batches on one thread. insert() queues a
 * stage with its callback; run() moves a batch out under mutex_ and releases the lock before it
 * calls the store and the callbacks, so insert() does not wait for them. A stage and its callback
 * keep the same index through the batch.
 */
#include "store/StageWriter.h"

namespace stageserver {

// thread_ is declared last, so the queue, the mutex and the flag exist before run() uses them.
StageWriter::StageWriter(Store& store) : store_(store), thread_([this] { run(); }) {}

StageWriter::~StageWriter() {
    {
        std::lock_guard lock(mutex_);
        stopping_ = true;
    }
    ready_.notify_all();
    // run() still empties the queue and calls back during this wait, so the store and whatever the
    // callbacks use must outlive the writer.
    thread_.join();
}

void StageWriter::insert(Store::NewStage stage, Done done) {
    {
        std::lock_guard lock(mutex_);
        waiting_.emplace_back(std::move(stage), std::move(done));
    }
    ready_.notify_one();
}

void StageWriter::run() {
    for (;;) {
        std::vector<Store::NewStage> stages;
        std::vector<Done> dones;
        {
            std::unique_lock lock(mutex_);
            ready_.wait(lock, [this] { return stopping_ || !waiting_.empty(); });
            if (waiting_.empty()) return;  // stopping, with everything kept
            // 600 waiting stages go as 256, 256 and 88.
            while (!waiting_.empty() && stages.size() < kMostAtOnce) {
                stages.push_back(std::move(waiting_.front().first));
                dones.push_back(std::move(waiting_.front().second));
                waiting_.pop_front();
            }
        }
        try {
            const std::vector<Store::Inserted> kept = store_.insertStages(stages);
            // The pointer leads into a local vector and is valid only during the call.
            for (size_t i = 0; i < dones.size(); ++i) dones[i](&kept[i], nullptr);
        } catch (const DatabaseError& e) {
            // Out of reach or full: nothing could be kept. Anything else may be one
            // stage's own fault, which must not keep the others out: each alone.
            if (stages.size() == 1 || e.kind == DatabaseError::Kind::Unavailable || e.kind == DatabaseError::Kind::Full) {
                for (Done& done : dones) done(nullptr, std::current_exception());
            } else {
                for (size_t i = 0; i < stages.size(); ++i) insertAlone(stages[i], dones[i]);
            }
        } catch (...) {
            for (Done& done : dones) done(nullptr, std::current_exception());
        }
    }
}

void StageWriter::insertAlone(const Store::NewStage& stage, const Done& done) {
    try {
        const Store::Inserted kept = store_.insertStage(stage);
        done(&kept, nullptr);
    } catch (...) {
        done(nullptr, std::current_exception());
    }
}

}  // namespace stageserver
