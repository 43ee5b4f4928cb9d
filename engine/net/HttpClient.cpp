// The HTTP client: a queue of requests, one worker thread that runs them in
// order, and replies posted back to the engine thread that sent them.

#include "engine/net/HttpClient.h"

#include <atomic>
#include <condition_variable>
#include <deque>
#include <mutex>
#include <thread>

#include "engine/base/Log.h"
#include "engine/net/CurlTransfer.h"
#include "engine/scene/Director.h"

namespace engine {

namespace {

struct Job {
    std::shared_ptr<HttpRequest> request;
    std::string url;
    HttpLimits limits;
    /// The sending thread's queue, where the reply is delivered.
    std::shared_ptr<MainThreadQueue> replyQueue;
};

/// What the queued deliveries share with the client; they may outlive it.
struct DeliveryState {
    bool clientAlive = true;
    size_t pending = 0;
};

}  // namespace

struct HttpClient::Impl {
    /// Posts the reply; the request is held until its callback has returned.
    void deliver(HttpClient& client, Job job, HttpResponse response);
    /// Starts the worker on first use.
    void ensureWorker(HttpClient& client);
    /// The worker's loop: one transfer at a time until the client goes.
    void work(HttpClient& client);

    std::shared_ptr<DeliveryState> state = std::make_shared<DeliveryState>();
    std::mutex mutex;
    std::condition_variable wake;
    std::deque<Job> jobs;
    /// The job the worker is running (released on the engine thread if abandoned).
    Job inFlight;
    std::atomic<bool> stopping{false};
    std::thread worker;
};

void HttpClient::Impl::deliver(HttpClient& client, Job job, HttpResponse response) {
    auto reply = std::make_shared<HttpResponse>(std::move(response));
    job.replyQueue->post([state = state, client = &client, request = std::move(job.request),
                          reply]() mutable {
        if (!state->clientAlive) return;
        --state->pending;
        // Taken out of the closure so the request is released right after its
        // callback, not whenever the queue drops this function.
        std::shared_ptr<HttpRequest> held = std::move(request);
        // A copy, so a callback that replaces itself keeps running safely.
        HttpRequest::ResponseCallback callback = held->responseCallback();
        if (callback) callback(*client, *reply);
    });
}

void HttpClient::Impl::ensureWorker(HttpClient& client) {
    if (!worker.joinable()) worker = std::thread([this, &client] { work(client); });
}

void HttpClient::Impl::work(HttpClient& client) {
    for (;;) {
        {
            std::unique_lock lock(mutex);
            wake.wait(lock, [this] { return stopping.load() || !jobs.empty(); });
            if (stopping) return;
            inFlight = std::move(jobs.front());
            jobs.pop_front();
        }
        HttpResponse response = performGet(inFlight.url, inFlight.limits, stopping);
        if (stopping) return;
        deliver(client, std::move(inFlight), std::move(response));
        inFlight = Job{};
    }
}

HttpClient::HttpClient() : impl_(std::make_unique<Impl>()) {}

HttpClient::~HttpClient() {
    impl_->state->clientAlive = false;
    {
        std::lock_guard lock(impl_->mutex);
        impl_->stopping = true;
    }
    impl_->wake.notify_all();
    if (impl_->worker.joinable()) impl_->worker.join();
}

HttpClient& HttpClient::instance() {
    static thread_local HttpClient client;
    return client;
}

void HttpClient::send(std::shared_ptr<HttpRequest> request) {
    if (!request) {
        logLine("HttpClient: send() without a request ignored");
        return;
    }
    if (observer_) observer_(*request);
    Job job{request, request->url(), limits_, Director::instance().mainThreadQueue()};
    ++impl_->state->pending;
    if (request->method() == HttpRequest::Method::Unset) {
        HttpResponse response;
        response.error = "no method";
        impl_->deliver(*this, std::move(job), std::move(response));
        return;
    }
    // The first request over the network loads libcurl on this thread: the wait
    // for a reply, which screens count in frames, never includes the loading.
    prepareTransfer(job.url);
    impl_->ensureWorker(*this);
    {
        std::lock_guard lock(impl_->mutex);
        impl_->jobs.push_back(std::move(job));
    }
    impl_->wake.notify_one();
}

size_t HttpClient::pendingCount() const { return impl_->state->pending; }

}  // namespace engine
