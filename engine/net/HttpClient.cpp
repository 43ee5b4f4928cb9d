// The HTTP client: requests handed to the build's transfer runner, and
// replies posted back to the engine thread that sent them.

#include "engine/net/HttpClient.h"

#include <atomic>
#include <thread>

#include "engine/base/Log.h"
#include "engine/net/TransferRunner.h"
#include "engine/scene/Director.h"

namespace engine {

namespace {

struct Job {
    std::shared_ptr<HttpRequest> request;
    /// The sending thread's queue, where the reply is delivered.
    std::shared_ptr<MainThreadQueue> replyQueue;
};

/// What the queued deliveries share with the client; they may outlive it.
struct DeliveryState {
    bool clientAlive = true;
    size_t pending = 0;
    /// Replies queued for the engine thread and not yet delivered (counted by the transfer threads).
    std::atomic<size_t> queued{0};
};

}  // namespace

struct HttpClient::Impl {
    /// Posts the reply; the request is held until its callback has returned.
    void deliver(HttpClient& client, Job job, HttpResponse response);

    std::shared_ptr<DeliveryState> state = std::make_shared<DeliveryState>();
    /// Made on first use; destroyed before `state` is marked gone.
    std::unique_ptr<TransferRunner> runner;
};

void HttpClient::Impl::deliver(HttpClient& client, Job job, HttpResponse response) {
    auto reply = std::make_shared<HttpResponse>(std::move(response));
    ++state->queued;
    job.replyQueue->post([state = state, client = &client, request = std::move(job.request),
                          reply]() mutable {
        --state->queued;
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

HttpClient::HttpClient() : impl_(std::make_unique<Impl>()) {}

HttpClient::~HttpClient() {
    impl_->state->clientAlive = false;
    impl_->runner.reset();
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
    Job job{request, Director::instance().mainThreadQueue()};
    ++impl_->state->pending;
    if (request->method() == HttpRequest::Method::Unset) {
        HttpResponse response;
        response.error = "no method";
        impl_->deliver(*this, std::move(job), std::move(response));
        return;
    }
    if (!impl_->runner) impl_->runner = createTransferRunner();
    const HttpRequest::Method method = request->method();
    HttpTransfer transfer{request->url(),
                          method == HttpRequest::Method::Post     ? "POST"
                          : method == HttpRequest::Method::Patch  ? "PATCH"
                          : method == HttpRequest::Method::Delete ? "DELETE"
                                                                  : "GET",
                          request->body(), request->headers()};
    impl_->runner->run(std::move(transfer), limits_,
                       [impl = impl_.get(), client = this, job = std::move(job)](HttpResponse response) mutable {
                           impl->deliver(*client, std::move(job), std::move(response));
                       });
}

size_t HttpClient::pendingCount() const { return impl_->state->pending; }

bool HttpClient::waitUntilAnswered(std::chrono::milliseconds limit) const {
    const DeliveryState& state = *impl_->state;
    const auto deadline = std::chrono::steady_clock::now() + limit;
    while (state.queued.load() < state.pending) {
        if (std::chrono::steady_clock::now() >= deadline) return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return true;
}

}  // namespace engine
