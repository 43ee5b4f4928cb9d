// One GET, POST or DELETE with a fresh curl handle (http and https only): no cookies,
// only the request's own headers, no redirects followed, the client's time limits. file:// URLs are
// read from the disk directly.

#include "engine/net/curl/CurlTransfer.h"

#include "engine/net/curl/CurlLibrary.h"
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
CURLcode runTransfer(const CurlLibrary& lib, CURL* curl, const std::atomic<bool>& abort) {
    CURLM* multi = lib.multiInit();
    if (!multi) return CURLE_OUT_OF_MEMORY;
    lib.multiAddHandle(multi, curl);
    CURLcode result = CURLE_ABORTED_BY_CALLBACK;
    while (!abort.load()) {
        int running = 0;
        if (lib.multiPerform(multi, &running) != CURLM_OK) {
            result = CURLE_FAILED_INIT;
            break;
        }
        if (running == 0) {
            int left = 0;
            const CURLMsg* message = lib.multiInfoRead(multi, &left);
            result = message && message->msg == CURLMSG_DONE ? message->data.result : CURLE_FAILED_INIT;
            break;
        }
        lib.multiPoll(multi, nullptr, 0, kAbortCheckMs, nullptr);
    }
    lib.multiRemoveHandle(multi, curl);
    lib.multiCleanup(multi);
    return result;
}

}  // namespace

void prepareTransfer(const std::string& url) {
    std::string why;
    if (!isFileUrl(url)) curlLibrary(why);
}

HttpResponse performTransfer(const HttpTransfer& request, const HttpLimits& limits, const std::atomic<bool>& abort) {
    const std::string& url = request.url;
    // Files are read here, not by curl, whose open() would wait for good on a named pipe.
    if (isFileUrl(url)) return readFileUrl(url, limits.maxBodyBytes);
    HttpResponse response;
    const CurlLibrary* loaded = curlLibrary(response.error);
    if (!loaded) return response;
    const CurlLibrary& lib = *loaded;
    CURL* curl = lib.easyInit();
    if (!curl) {
        response.error = "curl_easy_init failed";
        return response;
    }
    Transfer transfer;
    transfer.limit = limits.maxBodyBytes;
    char detail[CURL_ERROR_SIZE] = "";

    lib.easySetopt(curl, CURLOPT_URL, url.c_str());
    lib.easySetopt(curl, CURLOPT_PROTOCOLS_STR, "http,https");
    const bool sendsBody = request.method == "POST" || request.method == "PATCH";
    if (sendsBody) {
        lib.easySetopt(curl, CURLOPT_POST, 1L);
        lib.easySetopt(curl, CURLOPT_POSTFIELDSIZE, static_cast<long>(request.body.size()));
        lib.easySetopt(curl, CURLOPT_POSTFIELDS, request.body.c_str());
        // A PATCH is sent as a POST is, under its own name.
        if (request.method == "PATCH") lib.easySetopt(curl, CURLOPT_CUSTOMREQUEST, "PATCH");
    } else if (request.method == "DELETE") {
        lib.easySetopt(curl, CURLOPT_CUSTOMREQUEST, "DELETE");
    } else {
        lib.easySetopt(curl, CURLOPT_HTTPGET, 1L);
    }
    curl_slist* headers = nullptr;
    for (const std::string& line : request.headers) headers = lib.slistAppend(headers, line.c_str());
    // A POST without its own Expect would wait for a "100 Continue" first.
    if (sendsBody) headers = lib.slistAppend(headers, "Expect:");
    if (headers) lib.easySetopt(curl, CURLOPT_HTTPHEADER, headers);
    // Worker threads must not use signals (curl's resolver time-outs would).
    lib.easySetopt(curl, CURLOPT_NOSIGNAL, 1L);
    lib.easySetopt(curl, CURLOPT_WRITEFUNCTION, appendBody);
    lib.easySetopt(curl, CURLOPT_WRITEDATA, &transfer);
    lib.easySetopt(curl, CURLOPT_ERRORBUFFER, detail);
    // Without an overall limit a server that accepts and never answers (or
    // never ends its reply) would hold the request, and every one queued
    // behind it, for good.
    lib.easySetopt(curl, CURLOPT_CONNECTTIMEOUT_MS, static_cast<long>(limits.connectTimeout.count()));
    lib.easySetopt(curl, CURLOPT_TIMEOUT_MS, static_cast<long>(limits.replyTimeout.count()));

    CURLcode code = runTransfer(lib, curl, abort);
    lib.easyGetinfo(curl, CURLINFO_RESPONSE_CODE, &response.status);

    if (transfer.tooLarge) {
        response.error = "reply too large";
    } else if (code != CURLE_OK) {
        response.error = detail[0] ? detail : lib.easyStrerror(code);
    } else if (response.status < 200 || response.status > 299) {
        response.error = "HTTP status " + std::to_string(response.status);
        response.body = std::move(transfer.body);
    } else {
        response.succeeded = true;
        response.body = std::move(transfer.body);
    }
    lib.easyCleanup(curl);
    lib.slistFreeAll(headers);
    return response;
}

}  // namespace engine
