// The HTTP client against a real server on loopback: replies of every kind,
// delivery once on the engine thread, request lifetime, and shutdown.

#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <httplib.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <functional>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "engine/net/HttpClient.h"
#include "engine/platform/Platform.h"
#include "engine/scene/Director.h"
#include "support/LoopbackPort.h"

namespace pomutest {
namespace {

using engine::HttpClient;
using engine::HttpRequest;
using engine::HttpResponse;

/// A cpp-httplib server on 127.0.0.1 at a free port, on its own thread.
class LoopbackServer {
public:
    LoopbackServer() {
        server_.Get("/hello", [](const httplib::Request&, httplib::Response& res) {
            res.set_content("hello pomu", "text/plain");
        });
        server_.Get("/broken", [](const httplib::Request&, httplib::Response& res) {
            res.status = 500;
            res.set_content("server broke", "text/plain");
        });
        // The 2048 bytes sit right at the limit tested below: a limit of 2048 lets the reply
        // through and 2047 refuses it.
        server_.Get("/big", [](const httplib::Request&, httplib::Response& res) {
            res.set_content(std::string(2048, 'x'), "text/plain");
        });
        // Holds the reply until release() is called. wait_for gives up the mutex while it sleeps,
        // so the test thread can take it to set or read the flags. After ten seconds the handler
        // answers anyway, which sets answered_ just as a release would.
        server_.Get("/stall", [this](const httplib::Request&, httplib::Response& res) {
            std::unique_lock lock(mutex_);
            stalled_ = true;
            changed_.notify_all();
            changed_.wait_for(lock, std::chrono::seconds(10), [this] { return released_; });
            answered_ = true;
            res.set_content("late", "text/plain");
        });
        // Echoes what a POST sent: its body and the headers the test looks for.
        server_.Post("/echo", [](const httplib::Request& req, httplib::Response& res) {
            // Only the presence of the header counts here, not its value: with one the reply is
            // 201, without one 401.
            res.status = req.has_header("Authorization") ? 201 : 401;
            // A header that was not sent yields an empty field, so its bars still show. With no
            // Authorization and no Expect, the type is followed by three bars and then the body.
            res.set_content(req.get_header_value("Content-Type") + "|" + req.get_header_value("Authorization") + "|" +
                                req.get_header_value("Expect") + "|" + req.body,
                            "text/plain");
        });
        // Answers a DELETE with the method it saw, so a GET sent in its place shows.
        server_.Delete("/stage", [](const httplib::Request& req, httplib::Response& res) {
            res.status = req.get_header_value("Authorization") == "Bearer abc" ? 204 : 401;
        });
        // The logger runs on the server's side for requests it has handled, while the test thread
        // reads the count, hence the atomic.
        server_.set_logger([this](const httplib::Request&, const httplib::Response&) { ++hits_; });
        // Binding happens before the thread starts, so the port is already known when the
        // constructor returns and url() can be used at once.
        port_ = server_.bind_to_any_port("127.0.0.1");
        thread_ = std::thread([this] { server_.listen_after_bind(); });
    }
    // The order matters: held handlers are let go first, since the server's thread could otherwise
    // not finish until their ten seconds ran out. The join comes last because that thread uses
    // server_ and the flags, which are destroyed right after this body.
    ~LoopbackServer() {
        release();
        // stop() only reaches a server that is already listening.
        for (int i = 0; i < 2000 && !server_.is_running(); ++i)
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        server_.stop();
        thread_.join();
    }
    std::string url(const std::string& path) const {
        return "http://127.0.0.1:" + std::to_string(port_) + path;
    }
    /// Blocks until a /stall request is being held.
    void waitUntilStalled() {
        // The predicate is checked before sleeping, so a request that stalled earlier is not
        // missed. The wait also ends after ten seconds if none came.
        std::unique_lock lock(mutex_);
        changed_.wait_for(lock, std::chrono::seconds(10), [this] { return stalled_; });
    }
    /// Lets held /stall requests answer.
    void release() {
        std::lock_guard lock(mutex_);
        // The flag is never cleared: once released, later /stall requests answer without waiting.
        released_ = true;
        changed_.notify_all();
    }
    int hits() const { return hits_; }
    /// True once a /stall request was answered.
    bool answeredStall() {
        std::lock_guard lock(mutex_);
        return answered_;
    }

private:
    httplib::Server server_;
    int port_ = 0;
    std::thread thread_;
    std::mutex mutex_;
    std::condition_variable changed_;
    // All three are guarded by mutex_, and the first two are the conditions that changed_ signals.
    bool stalled_ = false, released_ = false, answered_ = false;
    std::atomic<int> hits_{0};
};

/// What a request's callback saw.
struct Outcome {
    // A count rather than a flag, so that a second delivery shows up as 2.
    int calls = 0;
    HttpResponse response;
    std::thread::id thread;
};

// The server is a member, so it is up before SetUp runs and outlives TearDown: the director is
// reset while the server can still answer.
class HttpClientTest : public ::testing::Test {
protected:
    void SetUp() override {
        engine::HeadlessPlatformOptions options;
        options.render = false;
        auto& director = engine::Director::instance();
        director.setPlatform(engine::createHeadlessPlatform(options));
        director.runWithScene(engine::Scene::create());
    }
    // The limit and the observer are set on the shared client instance, so they are put back after
    // each test. An observer may capture a test's local variables by reference, and those are
    // already gone by now.
    void TearDown() override {
        client().setMaxBodyBytes(4u << 20);
        client().setSendObserver(nullptr);
        engine::Director::reset();
    }
    HttpClient& client() { return HttpClient::instance(); }

    // Sends a request and returns the record its callback fills in. The callback holds its own
    // share of that record, so a reply arriving after the test has let go of it still writes to
    // live memory.
    std::shared_ptr<Outcome> send(const std::string& url, HttpRequest::Method method = HttpRequest::Method::Get,
                                  const std::vector<std::string>& headers = {}, const std::string& body = "") {
        auto request = std::make_shared<HttpRequest>();
        request->setUrl(url);
        request->setMethod(method);
        request->setBody(body);
        for (const std::string& line : headers) request->addHeader(line);
        auto outcome = std::make_shared<Outcome>();
        request->setResponseCallback([outcome](HttpClient&, HttpResponse& response) {
            ++outcome->calls;
            // Copied, because the callback only receives a reference and the checks run later.
            outcome->response = response;
            outcome->thread = std::this_thread::get_id();
        });
        client().send(request);
        return outcome;
    }
    /// Runs frames until `done` holds (the worker is real, so frames wait a little).
    void runUntil(const std::function<bool()>& done) {
        // The condition is tested before each frame, so no frame runs if it already holds, and
        // none runs after it first becomes true. With a 1 ms sleep per frame, the limit is at
        // least two seconds.
        for (int i = 0; i < 2000 && !done(); ++i) {
            engine::Director::instance().stepFrame();
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        // A fatal failure returns from this helper only; the calling test carries on with its own
        // checks.
        ASSERT_TRUE(done()) << "no reply within 2000 frames";
    }
    // Steps without sleeping, for work that needs no network or to give a second callback the
    // chance to appear.
    void frames(int n) {
        for (int i = 0; i < n; ++i) engine::Director::instance().stepFrame();
    }

    LoopbackServer server;
};

struct ReplyCase {
    const char* name;
    enum Target { Server, Refused, File } target;
    const char* path;
    // The largest body accepted, in bytes, inclusive.
    size_t maxBody;
    bool succeeded;
    // Stays 0 where no HTTP reply exists: a refused connection or a file URL, even when reading
    // the file succeeds.
    long status;
    std::string body;
    const char* error;  // expected in the error text; "" = no error; "*" = any error
};

// GoogleTest finds this by argument type and shows the case's name instead of the raw bytes of the
// struct.
void PrintTo(const ReplyCase& c, std::ostream* os) { *os << c.name; }

class Replies : public HttpClientTest, public ::testing::WithParamInterface<ReplyCase> {};

TEST_P(Replies, ArriveOnceOnTheEngineThread) {
    const ReplyCase& c = GetParam();
    std::string url = c.target == ReplyCase::Server    ? server.url(c.path)
                      : c.target == ReplyCase::Refused ? "http://127.0.0.1:" + std::to_string(unusedLoopbackPort()) + c.path
                                                       : std::string("file://") + POMU_TEST_FIXTURES + c.path;
    client().setMaxBodyBytes(c.maxBody);
    auto outcome = send(url);
    runUntil([&] { return outcome->calls > 0; });
    // The reply has been delivered by now; these extra frames would expose a second delivery.
    frames(3);

    EXPECT_EQ(outcome->calls, 1);
    // The frames are stepped on this thread, so the callback must have run here and not on the
    // worker.
    EXPECT_EQ(outcome->thread, std::this_thread::get_id());
    const HttpResponse& r = outcome->response;
    EXPECT_EQ(r.succeeded, c.succeeded);
    EXPECT_EQ(r.status, c.status);
    EXPECT_EQ(std::string(r.body.begin(), r.body.end()), c.body);
    if (std::string(c.error) == "*") {
        EXPECT_FALSE(r.error.empty());
    } else if (c.error[0] == 0) {
        EXPECT_EQ(r.error, "");
    } else {
        EXPECT_NE(r.error.find(c.error), std::string::npos) << r.error;
    }
    EXPECT_EQ(client().pendingCount(), 0u);
}

// An oversized reply is a failure that still reports status 200 but drops its body, unlike a 500,
// which keeps it. The last argument uses each case's name as the test's suffix, so names must be
// unique and free of spaces and punctuation.
INSTANTIATE_TEST_SUITE_P(
    Cases, Replies,
    ::testing::Values(
        ReplyCase{"ok", ReplyCase::Server, "/hello", 4u << 20, true, 200, "hello pomu", ""},
        // A non-2xx reply keeps what the server said, for logs.
        ReplyCase{"serverError", ReplyCase::Server, "/broken", 4u << 20, false, 500, "server broke", "500"},
        ReplyCase{"notFound", ReplyCase::Server, "/nothing", 4u << 20, false, 404, "", "404"},
        ReplyCase{"bodyAtLimit", ReplyCase::Server, "/big", 2048, true, 200, std::string(2048, 'x'), ""},
        ReplyCase{"bodyOverLimit", ReplyCase::Server, "/big", 2047, false, 200, "", "reply too large"},
        ReplyCase{"refused", ReplyCase::Refused, "/hello", 4u << 20, false, 0, "", "*"},
        ReplyCase{"file", ReplyCase::File, "/net/reply.txt", 4u << 20, true, 0, "a reply read from a file\n", ""},
        ReplyCase{"missingFile", ReplyCase::File, "/net/absent.txt", 4u << 20, false, 0, "", "*"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(HttpClientTest, PostSendsItsBodyAndHeadersAndKeepsARefusalsBody) {
    struct Case {
        std::vector<std::string> headers;
        long status;
        std::string body;
    } cases[] = {
        {{"Content-Type: application/json", "Authorization: Bearer abc"}, 201,
         "application/json|Bearer abc||{\"drop\":{}}"},
        {{}, 401, "application/x-www-form-urlencoded|||{\"drop\":{}}"},  // curl's own type; no 100-continue wait
    };
    for (const Case& c : cases) {
        auto outcome = send(server.url("/echo"), HttpRequest::Method::Post, c.headers, "{\"drop\":{}}");
        runUntil([&] { return outcome->calls > 0; });
        EXPECT_EQ(outcome->response.status, c.status);
        // The 401 counts as failed, yet its body is still compared below.
        EXPECT_EQ(outcome->response.succeeded, c.status == 201);
        EXPECT_EQ(std::string(outcome->response.body.begin(), outcome->response.body.end()), c.body);
    }
}

TEST_F(HttpClientTest, DeleteIsSentAsDeleteWithItsHeaders) {
    // Two different tokens show that the header's value reaches the server, as the route answers
    // 204 for exactly one of them.
    for (const auto& [header, status] : {std::pair<std::string, long>{"Authorization: Bearer abc", 204},
                                         std::pair<std::string, long>{"Authorization: Bearer other", 401}}) {
        auto outcome = send(server.url("/stage"), HttpRequest::Method::Delete, {header});
        runUntil([&] { return outcome->calls > 0; });
        EXPECT_EQ(outcome->response.status, status) << header;  // a GET would find no route: 404
        EXPECT_TRUE(outcome->response.body.empty());
    }
}

TEST_F(HttpClientTest, RequestWithoutMethodFailsWithoutCallingOut) {
    auto outcome = send(server.url("/hello"), HttpRequest::Method::Unset);
    EXPECT_EQ(outcome->calls, 0);  // never inside send()
    // The request counts as pending although it will never reach the network; its failure is
    // delivered by the next frame like any other reply.
    EXPECT_EQ(client().pendingCount(), 1u);
    frames(1);
    EXPECT_EQ(outcome->calls, 1);
    EXPECT_FALSE(outcome->response.succeeded);
    EXPECT_EQ(outcome->response.error, "no method");
    EXPECT_EQ(client().pendingCount(), 0u);
    EXPECT_EQ(server.hits(), 0);
}

TEST_F(HttpClientTest, RequestsInFlightTogetherAreEachAnsweredOnce) {
    int observed = 0;
    client().setSendObserver([&](const HttpRequest&) { ++observed; });
    std::vector<std::shared_ptr<Outcome>> outcomes;
    for (int i = 0; i < 6; ++i) outcomes.push_back(send(server.url(i % 2 ? "/broken" : "/hello")));
    // No frame has run yet, so the observer must have been called from within send().
    EXPECT_EQ(observed, 6);
    // Still six even if the worker has finished some transfers, because a request stays pending
    // until a frame delivers its reply.
    EXPECT_EQ(client().pendingCount(), 6u);

    runUntil([&] { return client().pendingCount() == 0; });
    frames(3);
    for (size_t i = 0; i < outcomes.size(); ++i) {
        EXPECT_EQ(outcomes[i]->calls, 1) << i;
        // Even indexes asked for /hello and odd ones for /broken, so a reply handed to the wrong
        // request would show here.
        EXPECT_EQ(outcomes[i]->response.succeeded, i % 2 == 0) << i;
    }
}

// The game hands a request over and forgets it; the client keeps it alive
// through its callback and lets it go right after.
TEST_F(HttpClientTest, RequestLivesUntilItsCallbackHasReturned) {
    // A weak pointer sees whether the request is alive without keeping it alive.
    std::weak_ptr<HttpRequest> watch;
    bool aliveInCallback = false;
    bool called = false;
    {
        auto request = std::make_shared<HttpRequest>();
        request->setUrl(server.url("/hello"));
        request->setMethod(HttpRequest::Method::Get);
        request->setResponseCallback([&](HttpClient&, HttpResponse&) {
            aliveInCallback = !watch.expired();
            called = true;
        });
        watch = request;
        client().send(request);
    }
    // The test's own pointer ended with the block above, so what keeps the request alive now is
    // the client.
    EXPECT_FALSE(watch.expired());
    runUntil([&] { return called; });
    EXPECT_TRUE(aliveInCallback);
    // runUntil stops right after the frame that ran the callback, so the request must be released
    // within that same frame.
    EXPECT_TRUE(watch.expired());
}

// An engine thread that ends with a transfer still running must not wait for
// the server, call back, or keep the request.
TEST_F(HttpClientTest, EndingTheEngineThreadAbandonsATransferInFlight) {
    std::weak_ptr<HttpRequest> watch;
    bool called = false;
    std::thread engineThread([&] {
        auto request = std::make_shared<HttpRequest>();
        request->setUrl(server.url("/stall"));
        request->setMethod(HttpRequest::Method::Get);
        request->setResponseCallback([&](HttpClient&, HttpResponse&) { called = true; });
        watch = request;
        HttpClient::instance().send(request);
        // Drops this thread's own reference, so that watch reflects only what the client holds.
        request.reset();
        // Makes sure the server is holding the request before the reset, so the transfer really is
        // under way.
        server.waitUntilStalled();
        engine::Director::reset();
    });
    // The join also makes it valid to read called here, since it was shared with the other thread
    // without a lock.
    engineThread.join();
    // Nothing has released the server yet, so an answer could only come from the handler's
    // ten-second limit, meaning the reset had blocked that long.
    EXPECT_FALSE(server.answeredStall()) << "the thread waited for the reply";
    EXPECT_FALSE(called);
    EXPECT_TRUE(watch.expired());
}

}  // namespace
}  // namespace pomutest
