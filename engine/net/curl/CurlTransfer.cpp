// One GET with a fresh curl handle (http and https only): no cookies, no added
// headers, no redirects followed, the client's time limits. file:// URLs are
// read from the disk directly.

#include "engine/net/curl/CurlTransfer.h"

#include <curl/curl.h>

#include <mutex>

#include "engine/net/FileReply.h"

namespace engine {

namespace {

struct Transfer {
    std::vector<char> body;
    size_t limit = 0;
    bool tooLarge = false;
};

size_t appendBody(char* data, size_t size, size_t count, void* user) {
    auto* t = static_cast<Transfer*>(user);
    size_t bytes = size * count;
    if (t->body.size() + bytes > t->limit) {
        t->tooLarge = true;
        return 0;  // anything but `bytes` makes curl stop with a write error
    }
    t->body.insert(t->body.end(), data, data + bytes);
    return bytes;
}

/// How often a transfer looks at its abort flag.
constexpr int kAbortCheckMs = 100;

/// Runs the transfer of `curl` to its end and returns curl's result, or
/// CURLE_ABORTED_BY_CALLBACK once `abort` is true. It looks at `abort` at
/// least every kAbortCheckMs: curl_easy_perform would look only when curl
/// calls back, about once a second while a server is silent.
CURLcode runTransfer(CURL* curl, const std::atomic<bool>& abort) {
    CURLM* multi = curl_multi_init();
    if (!multi) return CURLE_OUT_OF_MEMORY;
    curl_multi_add_handle(multi, curl);
    CURLcode result = CURLE_ABORTED_BY_CALLBACK;
    while (!abort.load()) {
        int running = 0;
        if (curl_multi_perform(multi, &running) != CURLM_OK) {
            result = CURLE_FAILED_INIT;
            break;
        }
        if (running == 0) {
            int left = 0;
            const CURLMsg* message = curl_multi_info_read(multi, &left);
            result = message && message->msg == CURLMSG_DONE ? message->data.result : CURLE_FAILED_INIT;
            break;
        }
        curl_multi_poll(multi, nullptr, 0, kAbortCheckMs, nullptr);
    }
    curl_multi_remove_handle(multi, curl);
    curl_multi_cleanup(multi);
    return result;
}

void initCurlOnce() {
    static std::once_flag once;
    std::call_once(once, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
}

}  // namespace

HttpResponse performGet(const std::string& url, const HttpLimits& limits, const std::atomic<bool>& abort) {
    // Files are read here, not by curl, whose open() would wait for good on a named pipe.
    if (isFileUrl(url)) return readFileUrl(url, limits.maxBodyBytes);
    initCurlOnce();
    HttpResponse response;
    CURL* curl = curl_easy_init();
    if (!curl) {
        response.error = "curl_easy_init failed";
        return response;
    }
    Transfer transfer;
    transfer.limit = limits.maxBodyBytes;
    char detail[CURL_ERROR_SIZE] = "";

    curl_easy_setopt(curl, CURLOPT_URL, url.c_str());
    curl_easy_setopt(curl, CURLOPT_PROTOCOLS_STR, "http,https");
    curl_easy_setopt(curl, CURLOPT_HTTPGET, 1L);
    // Worker threads must not use signals (curl's resolver time-outs would).
    curl_easy_setopt(curl, CURLOPT_NOSIGNAL, 1L);
    curl_easy_setopt(curl, CURLOPT_WRITEFUNCTION, appendBody);
    curl_easy_setopt(curl, CURLOPT_WRITEDATA, &transfer);
    curl_easy_setopt(curl, CURLOPT_ERRORBUFFER, detail);
    // Without an overall limit a server that accepts and never answers (or
    // never ends its reply) would hold the request, and every one queued
    // behind it, for good.
    curl_easy_setopt(curl, CURLOPT_CONNECTTIMEOUT_MS, static_cast<long>(limits.connectTimeout.count()));
    curl_easy_setopt(curl, CURLOPT_TIMEOUT_MS, static_cast<long>(limits.replyTimeout.count()));

    CURLcode code = runTransfer(curl, abort);
    curl_easy_getinfo(curl, CURLINFO_RESPONSE_CODE, &response.status);

    if (transfer.tooLarge) {
        response.error = "reply too large";
    } else if (code != CURLE_OK) {
        response.error = detail[0] ? detail : curl_easy_strerror(code);
    } else if (response.status < 200 || response.status > 299) {
        response.error = "HTTP status " + std::to_string(response.status);
        response.body = std::move(transfer.body);
    } else {
        response.succeeded = true;
        response.body = std::move(transfer.body);
    }
    curl_easy_cleanup(curl);
    return response;
}

}  // namespace engine
