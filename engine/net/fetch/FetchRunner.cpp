// The transfers of a web page: emscripten_fetch (the browser's
// XMLHttpRequest) without threads, one transfer at a time, in order. file://
// URLs are read from the page's files at once. The desktop client's limits
// hold: the connection must answer within the connect time, the whole reply
// arrive within the reply time, and a body over the size limit fails with
// "reply too large". Where there is no XMLHttpRequest (node) any other URL
// fails.
//
// emscripten_fetch_close on a transfer still running frees it without
// stopping the request, whose later events would then write into freed
// memory; a transfer given up is therefore aborted first (the request then
// sends no more events) and closed after.

#include <emscripten/emscripten.h>
#include <emscripten/eventloop.h>
#include <emscripten/fetch.h>

#include <cstdio>
#include <cstring>
#include <deque>
#include <string>
#include <vector>

#include "engine/net/FileReply.h"
#include "engine/net/TransferRunner.h"

namespace {

// 1 when the page can send `url`, 0 without XMLHttpRequest, -1 when the
// browser cannot read the URL (its open() would throw).
EM_JS(int, pomu_fetch_check, (const char* url), {
    if (typeof XMLHttpRequest === 'undefined') return 0;
    try {
        new URL(UTF8ToString(url), typeof location === 'object' ? location.href : undefined);
        return 1;
    } catch (e) {
        return -1;
    }
});

// Stops the request of fetch `id` so that it sends no more events.
EM_JS(void, pomu_fetch_abort, (unsigned id), {
    var request = Fetch.xhrs[id - 1];
    if (request) request.abort();
});

}  // namespace

namespace engine {

namespace {

class FetchRunner;

/// One queued transfer.
struct Transfer {
    FetchRunner* runner = nullptr;
    HttpTransfer request;
    /// The request's headers as emscripten_fetch takes them: name, value, …, nullptr.
    std::vector<std::string> headerParts;
    std::vector<const char*> headerList;
    HttpLimits limits;
    TransferRunner::Finish finish;
    emscripten_fetch_t* fetch = nullptr;  // while the request runs
    long connectTimer = 0;                // while no reply header has come
    double startedMs = 0;
};

class FetchRunner final : public TransferRunner {
public:
    ~FetchRunner() override {
        if (!queue_.empty() && queue_.front().fetch) stop(queue_.front());
    }

    void run(HttpTransfer request, HttpLimits limits, Finish finish) override {
        Transfer transfer;
        transfer.runner = this;
        transfer.request = std::move(request);
        transfer.limits = limits;
        transfer.finish = std::move(finish);
        queue_.push_back(std::move(transfer));
        if (queue_.size() == 1) startNext();
    }

private:
    /// Starts the transfer at the front; those that end at once (files, URLs
    /// this page cannot send) are finished and the next is started.
    void startNext() {
        while (!queue_.empty()) {
            Transfer& transfer = queue_.front();
            HttpResponse response;
            if (isFileUrl(transfer.request.url)) {
                response = readFileUrl(transfer.request.url, transfer.limits.maxBodyBytes);
            } else if (const int check = pomu_fetch_check(transfer.request.url.c_str()); check == 1) {
                if (begin(transfer)) return;
                response = std::move(early_);
            } else {
                response.error = check == 0 ? "no HTTP transport here (no XMLHttpRequest)" : "not a URL this page can fetch";
            }
            finishFront(std::move(response));
        }
    }

    /// Sends the request; false when it ended before emscripten_fetch
    /// returned (its reply is in early_).
    bool begin(Transfer& transfer) {
        emscripten_fetch_attr_t attr;
        emscripten_fetch_attr_init(&attr);
        const std::string& method = transfer.request.method;
        const bool sendsBody = method == "POST" || method == "PATCH";
        std::strcpy(attr.requestMethod, sendsBody || method == "DELETE" ? method.c_str() : "GET");
        if (sendsBody) {
            attr.requestData = transfer.request.body.data();
            attr.requestDataSize = transfer.request.body.size();
        }
        transfer.headerParts.clear();
        for (const std::string& line : transfer.request.headers) {
            const size_t colon = line.find(':');
            if (colon == std::string::npos) continue;
            const size_t value = line.find_first_not_of(' ', colon + 1);
            transfer.headerParts.push_back(line.substr(0, colon));
            transfer.headerParts.push_back(value == std::string::npos ? "" : line.substr(value));
        }
        transfer.headerList.clear();
        for (const std::string& part : transfer.headerParts) transfer.headerList.push_back(part.c_str());
        transfer.headerList.push_back(nullptr);
        attr.requestHeaders = transfer.headerList.data();
        // REPLACE: straight to the network, never emscripten's own IndexedDB cache.
        attr.attributes = EMSCRIPTEN_FETCH_LOAD_TO_MEMORY | EMSCRIPTEN_FETCH_REPLACE;
        attr.timeoutMSecs = static_cast<unsigned>(transfer.limits.replyTimeout.count());
        attr.userData = &transfer;
        attr.onsuccess = &FetchRunner::onEnd;
        attr.onerror = &FetchRunner::onEnd;
        attr.onprogress = &FetchRunner::onProgress;
        attr.onreadystatechange = &FetchRunner::onStateChange;
        transfer.startedMs = emscripten_get_now();
        transfer.connectTimer = emscripten_set_timeout(&FetchRunner::onConnectTimeout,
                                                       double(transfer.limits.connectTimeout.count()), &transfer);
        starting_ = true;
        endedEarly_ = false;
        emscripten_fetch_t* fetch = emscripten_fetch(&attr, transfer.request.url.c_str());
        starting_ = false;
        if (endedEarly_) return false;
        if (!fetch) {
            emscripten_clear_timeout(transfer.connectTimer);
            early_ = HttpResponse{};
            early_.error = "the transfer could not be started";
            return false;
        }
        transfer.fetch = fetch;
        return true;
    }

    /// Ends the running transfer with `response` and starts the next.
    void end(Transfer& transfer, emscripten_fetch_t* fetch, HttpResponse response, bool stopRequest) {
        if (transfer.connectTimer) emscripten_clear_timeout(transfer.connectTimer);
        transfer.connectTimer = 0;
        if (stopRequest) pomu_fetch_abort(fetch->id);
        fetch->readyState = 4;  // done: closing it calls no handler
        emscripten_fetch_close(fetch);
        transfer.fetch = nullptr;
        if (starting_) {
            early_ = std::move(response);
            endedEarly_ = true;
            return;
        }
        finishFront(std::move(response));
        startNext();
    }

    /// Gives the running transfer up without a reply (the runner goes).
    void stop(Transfer& transfer) {
        if (transfer.connectTimer) emscripten_clear_timeout(transfer.connectTimer);
        pomu_fetch_abort(transfer.fetch->id);
        transfer.fetch->readyState = 4;
        emscripten_fetch_close(transfer.fetch);
        transfer.fetch = nullptr;
    }

    void finishFront(HttpResponse response) {
        Finish finish = std::move(queue_.front().finish);
        queue_.pop_front();
        if (finish) finish(std::move(response));
    }

    static Transfer& of(emscripten_fetch_t* fetch) { return *static_cast<Transfer*>(fetch->userData); }

    static std::string millis(std::chrono::milliseconds time) { return std::to_string(time.count()) + " ms"; }

    /// The reply (success or failure) arrived, or the request failed.
    static void onEnd(emscripten_fetch_t* fetch) {
        Transfer& transfer = of(fetch);
        HttpResponse response;
        response.status = fetch->status;
        const size_t bytes = static_cast<size_t>(fetch->numBytes);
        const double elapsed = emscripten_get_now() - transfer.startedMs;
        if (bytes > transfer.limits.maxBodyBytes) {
            response.error = "reply too large";
        } else if (fetch->status == 0) {
            response.error = elapsed >= double(transfer.limits.replyTimeout.count())
                                 ? "no whole reply within " + millis(transfer.limits.replyTimeout)
                                 : "could not reach the server";
        } else {
            response.body.assign(fetch->data, fetch->data + bytes);
            if (fetch->status >= 200 && fetch->status <= 299)
                response.succeeded = true;
            else
                response.error = "HTTP status " + std::to_string(fetch->status);
        }
        transfer.runner->end(transfer, fetch, std::move(response), false);
    }

    /// Part of the body arrived: a body past the limit ends the transfer.
    static void onProgress(emscripten_fetch_t* fetch) {
        Transfer& transfer = of(fetch);
        if (!transfer.fetch) return;
        const uint64_t limit = transfer.limits.maxBodyBytes;
        if (fetch->dataOffset + fetch->numBytes <= limit && fetch->totalBytes <= limit) return;
        HttpResponse response;
        response.status = fetch->status;
        response.error = "reply too large";
        transfer.runner->end(transfer, fetch, std::move(response), true);
    }

    /// The reply's header arrived: the connect time limit is met.
    static void onStateChange(emscripten_fetch_t* fetch) {
        Transfer& transfer = of(fetch);
        if (fetch->readyState >= 2 && transfer.connectTimer) {
            emscripten_clear_timeout(transfer.connectTimer);
            transfer.connectTimer = 0;
        }
    }

    static void onConnectTimeout(void* user) {
        Transfer& transfer = *static_cast<Transfer*>(user);
        transfer.connectTimer = 0;
        if (!transfer.fetch) return;
        HttpResponse response;
        response.error = "no answer within " + millis(transfer.limits.connectTimeout);
        transfer.runner->end(transfer, transfer.fetch, std::move(response), true);
    }

    std::deque<Transfer> queue_;  // the front one runs
    bool starting_ = false;       // inside emscripten_fetch
    bool endedEarly_ = false;     // the request ended inside emscripten_fetch
    HttpResponse early_;
};

}  // namespace

std::unique_ptr<TransferRunner> createTransferRunner() { return std::make_unique<FetchRunner>(); }

}  // namespace engine
