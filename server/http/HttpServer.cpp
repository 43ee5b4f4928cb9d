/*
 * Accepts TCP connections on several event loops and takes each through a cycle: read the header,
 * check the route's body limit, read the body, hand the request to the Api, write the reply, then
 * start over or close. A reply made on another thread is posted back to the connection's loop, so
 * reading and writing stay on one thread. The sockets are bound when the server is built, so the
 * port is known before run() starts the loops.
 */
#include "http/HttpServer.h"

#include "http/WireReply.h"
#include "http/WireRequest.h"

#include <boost/asio/post.hpp>
#include <boost/asio/signal_set.hpp>
#include <boost/asio/steady_timer.hpp>
#include <boost/asio/strand.hpp>
#include <boost/beast/core.hpp>
#include <boost/beast/http.hpp>

#include <array>
#include <limits>
#include <optional>

namespace stageserver {

namespace beast = boost::beast;
namespace http = beast::http;
namespace net = boost::asio;
using tcp = net::ip::tcp;

namespace {

using Socket = net::basic_stream_socket<tcp, net::io_context::executor_type>;
using Stream = beast::basic_stream<tcp, net::io_context::executor_type>;

// One connection, kept alive by its own pending work: each handler holds a shared_ptr to the
// session, which is destroyed once none is left. Each step starts the next, so reads and writes do
// not overlap.
class Session : public std::enable_shared_from_this<Session> {
public:
    Session(Socket socket, Api& api, const HttpServerOptions& options)
        : stream_(std::move(socket)), api_(api), options_(options) {
        beast::error_code ec;
        const tcp::endpoint remote = stream_.socket().remote_endpoint(ec);
        peer_ = ec ? "" : remote.address().to_string();
    }

    // Kept apart from the constructor because shared_from_this works only once a shared_ptr owns
    // the object.
    void start() { readHeader(); }

private:
    void readHeader() {
        // A Beast parser takes a single message, so each request gets a new one. buffer_ stays, as
        // it may already hold the start of the next request.
        parser_.emplace();
        parser_->header_limit(kHeaderLimit);
        // The route's own limit is set once the header names the route.
        parser_->body_limit(std::numeric_limits<std::uint64_t>::max());
        stream_.expires_after(options_.headerTimeout);
        http::async_read_header(stream_, buffer_, *parser_,
                                [self = shared_from_this()](beast::error_code ec, size_t) { self->onHeader(ec); });
    }

    void onHeader(beast::error_code ec) {
        if (ec == http::error::header_limit) return refuse(431, "the request's header is too large");
        if (ec) return close();  // the peer left, or the header did not arrive in time
        const auto& header = parser_->get();
        const size_t limit = Api::bodyLimit(std::string(header.method_string()), std::string(header.target()));
        // A declared length over the limit is refused here, before a waiting client is told to
        // send its body. A chunked body declares none, so the parser's limit catches it in
        // readBody.
        if (parser_->content_length() && *parser_->content_length() > limit)
            return refuse(413, "the request's body is larger than this route takes");
        parser_->body_limit(limit);
        stream_.expires_after(options_.bodyTimeout);
        // Such a client may hold its body back until this interim reply comes. The handler keeps
        // `go` alive, since async_write only refers to it.
        if (beast::iequals(header[http::field::expect], "100-continue")) {
            auto go = std::make_shared<http::response<http::empty_body>>(http::status::continue_, 11);
            http::async_write(stream_, *go, [self = shared_from_this(), go](beast::error_code ec, size_t) {
                if (ec) return self->close();
                self->readBody();
            });
            return;
        }
        readBody();
    }

    void readBody() {
        if (parser_->is_done()) return dispatch();  // no body follows the header
        http::async_read(stream_, buffer_, *parser_, [self = shared_from_this()](beast::error_code ec, size_t) {
            if (ec == http::error::body_limit) return self->refuse(413, "the request's body is larger than this route takes");
            if (ec) return self->close();
            self->dispatch();
        });
    }

    void dispatch() {
        http::request<http::string_body> message = parser_->release();
        // Noted before the message is moved away, because write() needs both later.
        keepAlive_ = message.keep_alive();
        head_ = message.method() == http::verb::head;
        Request request = requestFromWire(std::move(message), peer_);
        stream_.expires_never();  // a proof may take its time; the reply is ours to send
        // Most replies come at once, on this loop's thread: they are written
        // when handle returns. A proof's reply comes from a worker and is posted here.
        loopThread_ = std::this_thread::get_id();
        inHandle_ = true;
        api_.handle(std::move(request), [self = shared_from_this()](Reply reply) {
            // The thread is compared first, so a worker never reads inHandle_, which the loop's
            // thread changes. A callback on the loop's own thread after handle has returned is
            // posted too, as dispatch has by then finished with immediate_.
            if (std::this_thread::get_id() == self->loopThread_ && self->inHandle_) {
                self->immediate_ = std::move(reply);
                return;
            }
            net::post(self->stream_.get_executor(), [self, reply = std::move(reply)]() mutable { self->write(std::move(reply)); });
        });
        inHandle_ = false;
        if (immediate_) {
            Reply reply = std::move(*immediate_);
            immediate_.reset();
            write(std::move(reply));
        }
    }

    void write(Reply reply) {
        // The head in one text and the body as it is, sent with one call.
        auto out = std::make_shared<std::pair<std::string, std::string>>(wireReplyHead(reply, keepAlive_), std::string());
        // The head was built while the body was still in place, so the reply to a HEAD states the
        // full Content-Length but sends no body.
        if (!head_) out->second = std::move(reply.body);
        // The buffers only point into `out`, which the handler holds until the write ends.
        const std::array<net::const_buffer, 2> buffers{net::buffer(out->first), net::buffer(out->second)};
        stream_.expires_after(options_.bodyTimeout);
        net::async_write(stream_, buffers, [self = shared_from_this(), out](beast::error_code ec, size_t) {
            if (ec || !self->keepAlive_) return self->close();
            self->readHeader();
        });
    }

    /// Answers without reading any further and closes: what is left of the
    /// request is never read.
    void refuse(int status, const char* message) {
        // Makes wireReplyHead add "Connection: close" and write() close once the reply is out.
        keepAlive_ = false;
        Reply reply;
        reply.status = status;
        reply.setHeader("Content-Type", "application/json");
        reply.setHeader("Connection", "close");
        // `message` goes into the JSON unescaped, so it must hold no quotes, backslashes or
        // control characters.
        reply.body = std::string("{\"error\":\"") + (status == 413 ? "too_large" : "header_too_large") +
                     "\",\"message\":\"" + message + "\"}";
        write(std::move(reply));
    }

    void close() {
        // Errors are ignored, as the peer may have closed first. No new operation starts here, so
        // the session goes away with its last handler.
        beast::error_code ec;
        stream_.socket().shutdown(tcp::socket::shutdown_both, ec);
        stream_.close();
    }

    Stream stream_;
    beast::flat_buffer buffer_;
    std::optional<http::request_parser<http::string_body>> parser_;
    Api& api_;
    // Refers to the server's own options, which must outlive the session.
    const HttpServerOptions& options_;
    std::string peer_;
    bool keepAlive_ = true;
    bool head_ = false;
    std::thread::id loopThread_;
    bool inHandle_ = false;
    std::optional<Reply> immediate_;
};

}  // namespace

bool parseListen(const std::string& text, std::string& host, uint16_t& port) {
    // The last colon parts host from port, so "[::1]:80" gives "[::1]" and "80".
    const size_t colon = text.rfind(':');
    if (colon == std::string::npos || colon == 0 || colon + 1 >= text.size()) return false;
    host = text.substr(0, colon);
    if (host.front() == '[') {
        if (host.back() != ']') return false;
        host = host.substr(1, host.size() - 2);
    }
    const std::string digits = text.substr(colon + 1);
    // At most five digits keep stol in range: the largest value it sees is 99999.
    if (digits.size() > 5 || digits.find_first_not_of("0123456789") != std::string::npos) return false;
    const long value = std::stol(digits);
    if (value > 65535) return false;
    port = uint16_t(value);
    beast::error_code ec;
    // Only numeric addresses pass, as no name lookup is done: "localhost" is turned down. `host`
    // and `port` are already overwritten by then, even when the result is false.
    net::ip::make_address(host, ec);
    return !ec;
}

HttpServer::HttpServer(HttpServerOptions options, Api& api) : options_(std::move(options)), api_(api) {
    // hardware_concurrency may return 0 when the count is unknown; one loop is then used.
    const unsigned loops = options_.threads ? options_.threads : std::max(1u, std::thread::hardware_concurrency());
    tcp::endpoint endpoint(net::ip::make_address(options_.host), options_.port);
    for (unsigned i = 0; i < loops; ++i) {
        // One thread runs each loop and only it touches the loop's sockets and timers (a
        // proof's reply is posted to it), so the reactor needs no locks of its own.
        loops_.push_back(std::make_unique<net::io_context>(BOOST_ASIO_CONCURRENCY_HINT_UNSAFE_IO));
        auto acceptor = std::make_unique<Acceptor>(loops_.back()->get_executor());
        acceptor->open(endpoint.protocol());
        acceptor->set_option(net::socket_base::reuse_address(true));
        const int on = 1;
        // Each socket needs this before its bind, or the second loop could not bind the port the
        // first one holds.
        setsockopt(acceptor->native_handle(), SOL_SOCKET, SO_REUSEPORT, &on, sizeof on);
        acceptor->bind(endpoint);
        acceptor->listen(net::socket_base::max_listen_connections);
        // Port 0 took a free port: the other loops take the same one.
        endpoint.port(acceptor->local_endpoint().port());
        acceptors_.push_back(std::move(acceptor));
    }
    port_ = endpoint.port();
}

HttpServer::~HttpServer() { stop(); }

uint16_t HttpServer::port() const { return port_; }

// Starts itself again after each connection, so one accept is pending per loop. The new socket
// uses the acceptor's executor, which ties its session to this loop. A closed acceptor ends the
// chain.
void HttpServer::accept(size_t loop) {
    Acceptor& acceptor = *acceptors_[loop];
    acceptor.async_accept([this, loop, &acceptor](beast::error_code ec, Socket socket) {
        if (!acceptor.is_open()) return;
        if (!ec) {
            std::make_shared<Session>(std::move(socket), api_, options_)->start();
            return accept(loop);
        }
        // Out of descriptors or any other refusal: try again shortly, without spinning.
        auto pause = std::make_shared<net::steady_timer>(acceptor.get_executor(), std::chrono::milliseconds(50));
        // The handler holds the timer, since destroying it would cancel the wait.
        pause->async_wait([this, loop, pause](beast::error_code) { accept(loop); });
    });
}

void HttpServer::run() {
    net::signal_set signals(*loops_[0], SIGINT, SIGTERM);
    signals.async_wait([this](beast::error_code, int) { stop(); });
    std::vector<std::thread> threads;
    for (size_t i = 0; i < loops_.size(); ++i) {
        // Called before the loop's own thread exists, so no two threads touch the acceptor at
        // once.
        accept(i);
        if (i > 0) threads.emplace_back([this, i] { loops_[i]->run(); });
    }
    // The calling thread serves loop 0 itself, and joins the others once that loop has been
    // stopped.
    loops_[0]->run();
    for (std::thread& t : threads) t.join();
}

void HttpServer::stop() {
    for (size_t i = 0; i < loops_.size(); ++i) {
        net::post(*loops_[i], [acceptor = acceptors_[i].get()] {
            beast::error_code ec;
            acceptor->close(ec);
        });
        loops_[i]->stop();
    }
}

}  // namespace stageserver
