#pragma once
// HTTP/1.1 on Boost.Beast over Asio: one event loop per thread, each with
// its own accepting socket on the shared port (the kernel spreads new
// connections over them), a connection living on the loop that accepted it;
// keep-alive. A connection must send its header
// within 10 s (also between requests) and its body within 30 s; a header
// over 16 KiB gets 431, and a body over the route's limit gets 413 before it
// is read (from Content-Length, or as a chunked body grows past it).

#include <boost/asio/io_context.hpp>
#include <boost/asio/ip/tcp.hpp>

#include <chrono>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "api/Api.h"

namespace stageserver {

struct HttpServerOptions {
    std::string host = "127.0.0.1";
    uint16_t port = 8090;  ///< 0 takes any free port
    unsigned threads = 0;  ///< 0: one per core
    std::chrono::milliseconds headerTimeout{10000};
    std::chrono::milliseconds bodyTimeout{30000};
};

class HttpServer {
public:
    /// Binds the socket at once; throws boost::system::system_error when it cannot.
    HttpServer(HttpServerOptions options, Api& api);
    ~HttpServer();

    /// The port bound.
    uint16_t port() const;
    /// Serves until stop() or SIGINT/SIGTERM.
    void run();
    /// Stops accepting and ends every connection.
    void stop();

    using Acceptor = boost::asio::basic_socket_acceptor<boost::asio::ip::tcp, boost::asio::io_context::executor_type>;

private:
    void accept(size_t loop);

    HttpServerOptions options_;
    Api& api_;
    std::vector<std::unique_ptr<boost::asio::io_context>> loops_;
    std::vector<std::unique_ptr<Acceptor>> acceptors_;
    uint16_t port_ = 0;
};

/// "HOST:PORT" or "[V6]:PORT" into `host` and `port`; false when malformed.
bool parseListen(const std::string& text, std::string& host, uint16_t& port);

}  // namespace stageserver
