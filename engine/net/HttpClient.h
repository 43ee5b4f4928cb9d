#pragma once
// HTTP GET and POST. The desktop build runs each request over libcurl on a worker
// thread; the WebAssembly build (no libcurl, no threads) sends it through the
// browser (emscripten_fetch) with the same limits. Each request gets exactly one reply, delivered on
// the engine thread that sent it (at a following frame).
// The client keeps the request alive until its callback has returned.
// file:// URLs work too: success when the file was read.

#include <chrono>
#include <cstddef>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace engine {

class HttpClient;
class HttpRequest;

/// The outcome of one exchange.
struct HttpResponse {
    /// True when the transfer completed and the status was 2xx (or a file was read).
    bool succeeded = false;
    /// The HTTP status code (0 when none arrived).
    long status = 0;
    /// The reply body: what the server sent, also with a non-2xx status (for
    /// logs); empty when the transfer itself failed or the reply was too large.
    std::vector<char> body;
    /// What went wrong, for logs ("" on success).
    std::string error;
};

/// What a transfer sends: the URL, the method ("GET", "POST", "PATCH" or "DELETE"), the body of
/// a POST and the header lines added to the request ("Name: value").
struct HttpTransfer {
    std::string url;
    std::string method = "GET";
    std::string body;
    std::vector<std::string> headers;
};

/// One request: a URL, a method and the callback that receives the reply.
/// Derive from it to carry your own data.
class HttpRequest : public std::enable_shared_from_this<HttpRequest> {
public:
    enum class Method { Unset, Get, Post, Patch, Delete };
    virtual ~HttpRequest() = default;

    void setUrl(std::string url) { url_ = std::move(url); }
    const std::string& url() const { return url_; }
    void setMethod(Method m) { method_ = m; }
    Method method() const { return method_; }
    /// The body a POST or PATCH sends (a GET sends none).
    void setBody(std::string body) { body_ = std::move(body); }
    const std::string& body() const { return body_; }
    /// Adds a header line "Name: value" to the request. Header lines are never
    /// logged nor traced: they may carry a credential.
    void addHeader(std::string line) { headers_.push_back(std::move(line)); }
    const std::vector<std::string>& headers() const { return headers_; }
    using ResponseCallback = std::function<void(HttpClient&, HttpResponse&)>;
    void setResponseCallback(ResponseCallback cb) { callback_ = std::move(cb); }
    const ResponseCallback& responseCallback() const { return callback_; }

private:
    std::string url_;
    Method method_ = Method::Unset;
    std::string body_;
    std::vector<std::string> headers_;
    ResponseCallback callback_;
};

/// The limits every exchange runs under.
struct HttpLimits {
    /// Bodies larger than this fail the exchange ("reply too large").
    size_t maxBodyBytes = 4u << 20;
    /// Time allowed to make the connection.
    std::chrono::milliseconds connectTimeout{30'000};
    /// Time allowed for the whole exchange, up to the reply's last byte: a
    /// server that accepts and never answers, or trickles a reply without an
    /// end, fails once it has passed.
    std::chrono::milliseconds replyTimeout{60'000};
};

class HttpClient {
public:
    /// The calling engine thread's client.
    static HttpClient& instance();
    ~HttpClient();
    /// Queues a request; the client holds it until its callback has run. A
    /// request without a method set fails at once (still delivered next frame).
    void send(std::shared_ptr<HttpRequest> request);
    /// Bodies larger than this fail the exchange (default 4 MiB).
    void setMaxBodyBytes(size_t bytes) { limits_.maxBodyBytes = bytes; }
    size_t maxBodyBytes() const { return limits_.maxBodyBytes; }
    /// The time limits of requests sent from now on (defaults 30 s to connect,
    /// 60 s for the whole exchange); a passed limit fails the exchange.
    void setTimeouts(std::chrono::milliseconds connect, std::chrono::milliseconds reply) {
        limits_.connectTimeout = connect;
        limits_.replyTimeout = reply;
    }
    const HttpLimits& limits() const { return limits_; }
    /// Called for every request as it is sent (for traces); nullptr to remove.
    void setSendObserver(std::function<void(const HttpRequest&)> fn) { observer_ = std::move(fn); }
    /// Number of requests sent but not yet delivered.
    size_t pendingCount() const;
    /// Waits, in real time and without running a frame, until every request
    /// sent has its reply queued for the engine thread (the next frame, or a
    /// drain of the main-thread queue, delivers them). So a game on a virtual
    /// clock meets a reply in the frame after its request however slow the
    /// exchange was. False when `limit` passed first.
    bool waitUntilAnswered(std::chrono::milliseconds limit) const;

    struct Impl;

private:
    HttpClient();
    std::unique_ptr<Impl> impl_;
    HttpLimits limits_;
    std::function<void(const HttpRequest&)> observer_;
};

}  // namespace engine
