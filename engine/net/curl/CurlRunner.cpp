// The transfers of the curl build: one worker thread, started on first use,
// runs the queued transfers in order; the client's destructor stops it.

#include <condition_variable>
#include <deque>
#include <mutex>
#include <thread>

#include "engine/net/TransferRunner.h"
#include "engine/net/curl/CurlTransfer.h"

namespace engine {

namespace {

struct Job {
    HttpTransfer transfer;
    HttpLimits limits;
    TransferRunner::Finish finish;
};

class CurlRunner final : public TransferRunner {
public:
    ~CurlRunner() override {
        {
            std::lock_guard lock(mutex_);
            stopping_ = true;
        }
        wake_.notify_all();
        if (worker_.joinable()) worker_.join();
    }

    void run(HttpTransfer transfer, HttpLimits limits, Finish finish) override {
        // The first transfer over the network loads libcurl here, on the
        // sending thread: the wait for a reply, which screens count in frames,
        // never includes the loading.
        prepareTransfer(transfer.url);
        if (!worker_.joinable()) worker_ = std::thread([this] { work(); });
        {
            std::lock_guard lock(mutex_);
            jobs_.push_back(Job{std::move(transfer), limits, std::move(finish)});
        }
        wake_.notify_one();
    }

private:
    /// The worker's loop: one transfer at a time until the runner goes.
    void work() {
        for (;;) {
            {
                std::unique_lock lock(mutex_);
                wake_.wait(lock, [this] { return stopping_.load() || !jobs_.empty(); });
                if (stopping_) return;
                inFlight_ = std::move(jobs_.front());
                jobs_.pop_front();
            }
            HttpResponse response = performTransfer(inFlight_.transfer, inFlight_.limits, stopping_);
            // Given up: the job is released with the runner, on the engine thread.
            if (stopping_) return;
            Finish finish = std::move(inFlight_.finish);
            inFlight_ = Job{};
            finish(std::move(response));
        }
    }

    std::mutex mutex_;
    std::condition_variable wake_;
    std::deque<Job> jobs_;
    /// The job the worker is running.
    Job inFlight_;
    std::atomic<bool> stopping_{false};
    std::thread worker_;
};

}  // namespace

std::unique_ptr<TransferRunner> createTransferRunner() { return std::make_unique<CurlRunner>(); }

}  // namespace engine
