// Stage servers that misbehave, met by the whole game: a stage document of a
// million balls, a server that takes the connection and never answers, and
// replies that never end. The game must give up within the client's time
// limit (shortened here to a second) and show what its screens show for a
// failed request: the menu with the network alert for a stage, the built-in
// stages for the count of additional ones.
//
// Covered elsewhere and not repeated here: refused connections, status codes,
// bodies that are no JSON or too large at the request's level
// (tests/services/HttpManager_test.cpp, tests/engine/net/http_client_test.cpp),
// documents with bad members (tests/stagedoc/StageDocument_test.cpp).

#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <httplib.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>

#include "LaunchedGame.h"
#include "text/Utility.h"

using namespace std::chrono_literals;

namespace {

/// The client's limits in these rows: the real ones are 30 s and 60 s.
constexpr auto kConnectLimit = 500ms;
constexpr auto kReplyLimit = 1000ms;

/// Something a game can be pointed at as its stage server.
class FakeServer {
public:
    virtual ~FakeServer() = default;
    /// The base URL, ending in "/".
    std::string base() const { return "http://127.0.0.1:" + std::to_string(port_) + "/"; }

protected:
    int port_ = 0;
};

/// Takes connections (the kernel completes them on the listening socket) and
/// never reads or answers a byte.
class SilentServer : public FakeServer {
public:
    SilentServer() {
        fd_ = socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in addr{};
        addr.sin_family = AF_INET;
        addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        socklen_t len = sizeof addr;
        bind(fd_, reinterpret_cast<sockaddr*>(&addr), sizeof addr);
        listen(fd_, 16);
        getsockname(fd_, reinterpret_cast<sockaddr*>(&addr), &len);
        port_ = ntohs(addr.sin_port);
    }
    ~SilentServer() override { close(fd_); }

private:
    int fd_ = -1;
};

/// A cpp-httplib server answering every GET with `handler`.
class ScriptedServer : public FakeServer {
public:
    using Handler = std::function<void(httplib::Response&, const std::atomic<bool>& stopping)>;
    explicit ScriptedServer(Handler handler) : handler_(std::move(handler)) {
        server_.Get(".*", [this](const httplib::Request&, httplib::Response& res) { handler_(res, stopping_); });
        port_ = server_.bind_to_any_port("127.0.0.1");
        thread_ = std::thread([this] { server_.listen_after_bind(); });
    }
    ~ScriptedServer() override {
        stopping_ = true;
        for (int i = 0; i < 5000 && !server_.is_running(); ++i) std::this_thread::sleep_for(1ms);
        server_.stop();
        thread_.join();
    }

private:
    Handler handler_;
    httplib::Server server_;
    std::atomic<bool> stopping_{false};
    std::thread thread_;
};

/// A reply whose body is `body`, sent whole.
ScriptedServer::Handler replying(std::string body) {
    return [body = std::move(body)](httplib::Response& res, const std::atomic<bool>&) {
        res.set_content(body, "application/json");
    };
}

/// A chunked reply that sends `piece` every 20 ms and never ends.
ScriptedServer::Handler trickling(std::string piece) {
    return [piece = std::move(piece)](httplib::Response& res, const std::atomic<bool>&) {
        res.set_chunked_content_provider("application/json", [piece](size_t, httplib::DataSink& sink) {
            std::this_thread::sleep_for(20ms);
            return sink.write(piece.data(), piece.size());
        });
    };
}

/// A reply that announces 1000 bytes, sends 10 and then nothing more.
ScriptedServer::Handler stallingMidBody() {
    return [](httplib::Response& res, const std::atomic<bool>& stopping) {
        res.set_content_provider(1000, "application/json",
                                 [&stopping](size_t offset, size_t, httplib::DataSink& sink) {
                                     if (offset == 0) return sink.write("{\"json\":\"{", 10);
                                     while (!stopping && sink.is_writable()) std::this_thread::sleep_for(10ms);
                                     return false;
                                 });
    };
}

/// The additional-stage reply whose document holds `balls` balls.
std::string documentReply(int balls) {
    std::string document = "{\\\"balls\\\":[";
    for (int i = 0; i < balls; ++i) {
        if (i) document += ",";
        document += "{\\\"mx\\\":\\\"0\\\",\\\"my\\\":\\\"1\\\",\\\"px\\\":\\\"5\\\",\\\"py\\\":\\\"0\\\"}";
    }
    return "{\"json\":\"" + document + "]}\"}";
}

struct BadServer {
    const char* name;
    std::function<std::unique_ptr<FakeServer>()> start;
    /// False for a reply that arrives whole: only the stage refuses it.
    bool failsTheTransfer = true;
};

std::vector<BadServer> badServers() {
    return {
        {"a document of a million balls",
         [] { return std::make_unique<ScriptedServer>(replying(documentReply(1'000'000))); }},
        {"a document of 60,000 balls, under the size limit",
         [] { return std::make_unique<ScriptedServer>(replying(documentReply(60'000))); }, false},
        {"a server that accepts and never answers", [] { return std::make_unique<SilentServer>(); }},
        {"a reply that never ends", [] { return std::make_unique<ScriptedServer>(trickling("{")); }},
        {"headers, then a body that stops", [] { return std::make_unique<ScriptedServer>(stallingMidBody()); }},
    };
}

/// Runs frames until the game's requests have been answered, and returns the
/// real time that took (the client's limits bound it).
std::chrono::duration<double> timeToAnswer(LaunchedGame& game) {
    const auto start = std::chrono::steady_clock::now();
    EXPECT_TRUE(game.answerRequests(15s));
    return std::chrono::steady_clock::now() - start;
}

}  // namespace

TEST(MisbehavingServer, AnAdditionalStageFailsToTheMenuWithTheNetworkAlert) {
    for (const BadServer& row : badServers()) {
        std::unique_ptr<FakeServer> server = row.start();
        ScratchDir scratch;
        LaunchOptions options;
        options.server = server->base();
        runLaunched(scratch, options, [&](LaunchedGame& game) {
            engine::HttpClient::instance().setTimeouts(kConnectLimit, kReplyLimit);
            game.launch();
            game.openStage(52);
            EXPECT_LT(timeToAnswer(game).count(), 5.0);
            game.frames(2);
            // A document that arrived whole is read, and refused, before any choice is offered.
            if (!row.failsTheTransfer) {
                EXPECT_TRUE(game.logged("holds 60000 entries, more than 81"));
            }
            EXPECT_EQ(game.screen(), "menu");
            EXPECT_EQ(game.alertMessages(), std::vector<std::string>{Utility::getLocalizedString("NETWORK_ERROR")});
        }, row.name);
    }
}

TEST(MisbehavingServer, TheAdditionalCountFailsToTheBuiltInStagesWithoutAnAlert) {
    for (const BadServer& row : badServers()) {
        if (!row.failsTheTransfer) continue;
        std::unique_ptr<FakeServer> server = row.start();
        ScratchDir scratch;
        LaunchOptions options;
        options.server = server->base();
        options.sibling = true;  // only then does the grid ask for the count
        runLaunched(scratch, options, [](LaunchedGame& game) {
            engine::HttpClient::instance().setTimeouts(kConnectLimit, kReplyLimit);
            for (int stage = 46; stage <= 49; ++stage) DataManager::getInstance()->setStageData(stage);
            game.launchToMenu();
            EXPECT_LT(timeToAnswer(game).count(), 5.0);
            EXPECT_EQ(game.screen(), "menu");
            ASSERT_NE(game.grid(), nullptr);
            EXPECT_EQ(game.grid()->cover(), nullptr);  // the normal grid, not the additional one
            EXPECT_EQ(game.tappableTiles().size(), 50u);
            EXPECT_TRUE(game.alertMessages().empty());
        }, row.name);
    }
}
