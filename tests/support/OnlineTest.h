#pragma once
// What the server-facing tests share: a real HTTP server on loopback that
// answers fixed replies by path, and a way to run frames until the game's
// requests have been answered.

#include <httplib.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <functional>
#include <map>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "engine/net/HttpClient.h"
#include "support/TestGame.h"

/// A cpp-httplib server on 127.0.0.1 at a free port, on its own thread.
class StageServer {
public:
    struct Reply {
        int status = 200;
        std::string body;
    };

    /// A server answering GET `path` with `reply` for every entry of `replies`.
    explicit StageServer(std::map<std::string, Reply> replies) : replies_(std::move(replies)) {
        server_.Get(".*", [this](const httplib::Request& req, httplib::Response& res) {
            {
                std::unique_lock lock(mutex_);
                paths_.push_back(req.path);
                released_.wait_for(lock, std::chrono::seconds(20), [this] { return !holding_; });
            }
            auto it = replies_.find(req.path);
            if (it == replies_.end()) {
                res.status = 404;
                return;
            }
            res.status = it->second.status;
            res.set_content(it->second.body, "application/json");
        });
        port_ = server_.bind_to_any_port("127.0.0.1");
        thread_ = std::thread([this] { server_.listen_after_bind(); });
    }
    ~StageServer() {
        release();
        // stop() only reaches a server that is already listening.
        for (int i = 0; i < 5000 && !server_.is_running(); ++i)
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        server_.stop();
        thread_.join();
    }
    /// The server's base URL, ending in "/".
    std::string base() const { return "http://127.0.0.1:" + std::to_string(port_) + "/"; }
    /// Replies wait until `release` (for replies that must arrive late).
    void hold() {
        std::lock_guard lock(mutex_);
        holding_ = true;
    }
    void release() {
        std::lock_guard lock(mutex_);
        holding_ = false;
        released_.notify_all();
    }
    /// The paths requested so far.
    std::vector<std::string> paths() {
        std::lock_guard lock(mutex_);
        return paths_;
    }

private:
    std::map<std::string, Reply> replies_;
    httplib::Server server_;
    int port_ = 0;
    std::thread thread_;
    std::mutex mutex_;
    std::vector<std::string> paths_;
    std::condition_variable released_;
    bool holding_ = false;
};

/// Waits, the game's clock standing still, until every request sent has been
/// answered (the worker thread is real), then runs the frame that delivers
/// the replies; false when that took too long.
inline bool answerRequests(TestGame& game) {
    do {
        if (!engine::HttpClient::instance().waitUntilAnswered(std::chrono::seconds(20))) return false;
        game.frames(1);
    } while (engine::HttpClient::instance().pendingCount() > 0);
    return true;
}

/// Counts the requests sent on the calling thread while it lives.
class SentRequests {
public:
    SentRequests() {
        engine::HttpClient::instance().setSendObserver(
            [this](const engine::HttpRequest& request) { urls.push_back(request.url()); });
    }
    ~SentRequests() { engine::HttpClient::instance().setSendObserver(nullptr); }
    std::vector<std::string> urls;
};
