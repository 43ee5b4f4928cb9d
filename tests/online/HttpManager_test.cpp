// HttpManager against a real server on loopback: every row of the failure
// table, the reply's members reaching the callback, and replies that arrive
// after their screen is gone.

#include "online/HttpManager.h"

#include <gtest/gtest.h>
#include <json/reader.h>
#include <json/writer.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <climits>

#include "OnlineTest.h"
#include "core/Settings.h"
#include "engine/scene/Node.h"
#include "support/LoopbackPort.h"

namespace {

// Writes a value on one line with no spaces. JsonCpp keeps object members sorted by key, so the
// expected texts below list them alphabetically: the reply {"error":0,"count":3} is compared as
// {"count":3,"error":0}.
std::string compact(const Json::Value& v) {
    Json::StreamWriterBuilder b;
    b["indentation"] = "";
    return Json::writeString(b, v);
}

// Counts both callbacks separately, so a test can tell one call from none, two, or one of each.
// The callbacks hold a reference to it, so it must outlive the request: declare it before sending
// and wait for the answer in the same scope.
struct Outcome {
    int successCalls = 0, errorCalls = 0;
    Json::Value argument;
};

/// Sends GET `url` through an HttpManager the way every screen does.
void send(const std::string& url, Outcome& outcome) {
    auto request = std::make_shared<HttpManager>();
    request->setUrl(url);
    request->setMethod(engine::HttpRequest::Method::Get);
    request->setCustomResponseCallback(
        [&outcome](Json::Value v) {
            ++outcome.successCalls;
            outcome.argument = v;
        },
        [&outcome](Json::Value v) {
            ++outcome.errorCalls;
            outcome.argument = v;
        });
    engine::HttpClient::instance().send(request);
}

struct ReplyCase {
    const char* name;
    int status;
    std::string body;
    bool success;
    const char* argument;  // the callback's argument, compact
    // True in the table only for a 200 reply that parses as JSON but is not an object, such as
    // "[]" or "42".
    bool bodyLogged;
};

// The case's name stands for it in test names and failure messages.
void PrintTo(const ReplyCase& c, std::ostream* os) { *os << c.name; }

class Replies : public ::testing::TestWithParam<ReplyCase> {};

TEST_P(Replies, ReachExactlyOneCallback) {
    const ReplyCase& c = GetParam();
    StageServer server({{"/reply", {c.status, c.body}}});
    runGame([&](TestGame& game) {
        Outcome outcome;
        send(server.base() + "reply", outcome);
        // Checked before any frame runs, so the access line must already be logged when send()
        // returns.
        EXPECT_EQ(game.logCount("httpAccess"), 1);
        ASSERT_TRUE(answerRequests(game));
        // Extra frames after the answer, so that a second callback arriving late would still be
        // counted.
        game.frames(2);
        EXPECT_EQ(outcome.successCalls, c.success ? 1 : 0);
        EXPECT_EQ(outcome.errorCalls, c.success ? 0 : 1);
        EXPECT_EQ(compact(outcome.argument), c.argument);
        EXPECT_EQ(game.logCount(c.body), c.bodyLogged ? 1 : 0);
    });
}

// A 200 reply that is an object succeeds when "error" is missing, null, false or 0; any other
// value there fails and hands the whole reply on, "why" included. Replies refused earlier, for
// their status or for not being an object, hand on a plain {"error":0} instead:
// Status500WithObject sends the same body as ErrorZero, yet its "count" never reaches the
// callback. Since that argument also reads as error 0, only the callback that ran tells failure
// from success.
INSTANTIATE_TEST_SUITE_P(
    FailureTable, Replies,
    ::testing::Values(
        ReplyCase{"ErrorZero", 200, R"({"error":0,"count":3})", true, R"({"count":3,"error":0})", false},
        ReplyCase{"ErrorMissing", 200, R"({"json":"x"})", true, R"({"json":"x"})", false},
        ReplyCase{"ErrorNull", 200, R"({"error":null,"a":1})", true, R"({"a":1,"error":null})", false},
        ReplyCase{"ErrorFalse", 200, R"({"error":false})", true, R"({"error":false})", false},
        ReplyCase{"ErrorOne", 200, R"({"error":1,"why":"closed"})", false, R"({"error":1,"why":"closed"})", false},
        ReplyCase{"ErrorTrue", 200, R"({"error":true})", false, R"({"error":true})", false},
        // Not a kind the server sends: refused, never taken for success.
        ReplyCase{"ErrorText", 200, R"({"error":"busy"})", false, R"({"error":"busy"})", false},
        ReplyCase{"Array", 200, "[]", false, R"({"error":0})", true},
        ReplyCase{"Number", 200, "42", false, R"({"error":0})", true},
        ReplyCase{"EmptyBody", 200, "", false, R"({"error":0})", false},
        ReplyCase{"NotJson", 200, "<html>", false, R"({"error":0})", false},
        ReplyCase{"Status500WithObject", 500, R"({"error":0,"count":3})", false, R"({"error":0})", false},
        ReplyCase{"Status404", 404, R"({"count":3})", false, R"({"error":0})", false}),
    [](const ::testing::TestParamInfo<ReplyCase>& info) { return std::string(info.param.name); });

TEST(HttpManagerTransport, RefusedConnectionAndOversizedBodyFail) {
    // 4,194,304 letters plus 11 characters around them. The text is well-formed JSON, so it is the
    // size and not the parser that makes this request fail.
    const std::string big = R"({"json":")" + std::string(4u << 20, 'x') + R"("})";
    StageServer server({{"/big", {200, big}}});
    const int port = unusedLoopbackPort();
    runGame([&](TestGame& game) {
        // Both requests are under way together and one wait covers them; separate outcomes keep
        // their results apart.
        Outcome refused, oversized;
        send("http://127.0.0.1:" + std::to_string(port) + "/plus/count.json", refused);
        send(server.base() + "big", oversized);
        ASSERT_TRUE(answerRequests(game));
        for (const Outcome* o : {&refused, &oversized}) {
            EXPECT_EQ(o->successCalls, 0);
            EXPECT_EQ(o->errorCalls, 1);
            EXPECT_EQ(compact(o->argument), R"({"error":0})");
        }
    });
}

/// A screen that counts the replies reaching it.
class CountingScreen : public engine::Node {
public:
    // Ignores the content and serves as both the success and the error callback, so a delivery of
    // either kind is counted.
    void onReply(Json::Value) { ++replies; }
    int replies = 0;
};

TEST(HttpManagerLifetime, AReplyAfterItsScreenIsGoneReachesNothing) {
    StageServer server({{"/plus/count.json", {200, R"({"count":3})"}}});
    runGame([&](TestGame& game) {
        auto gone = std::make_shared<CountingScreen>();
        // The control: its reply shows that answers did arrive, without which silence from the
        // other screen would prove nothing.
        auto kept = std::make_shared<CountingScreen>();
        // The braced list holds its own copies of both pointers, but only until the loop ends.
        // After it, the local variable is the last owner the test itself has.
        for (const auto& screen : {gone, kept}) {
            auto request = std::make_shared<HttpManager>();
            request->setUrl(server.base() + "plus/count.json");
            request->setMethod(engine::HttpRequest::Method::Get);
            request->setCustomResponseCallback(weakJsonCallback(screen, &CountingScreen::onReply),
                                               weakJsonCallback(screen, &CountingScreen::onReply));
            engine::HttpClient::instance().send(request);
        }
        std::weak_ptr<CountingScreen> watch = gone;
        gone.reset();
        // Expiry here proves that neither the pending request nor its callbacks own the screen. If
        // one did, the screen would still be alive and the rest would not test a late reply.
        ASSERT_TRUE(watch.expired());
        ASSERT_TRUE(answerRequests(game));
        EXPECT_EQ(kept->replies, 1);
    });
}

TEST(HttpManagerUrls, EndpointsAreFormattedWithTheServerBase) {
    runGame([](TestGame&) {
        std::string why;
        // The base is given without a final slash, while the formats put "%s" directly before
        // "plus". The expected URLs therefore also check that the slash is supplied: ".../pomu"
        // becomes ".../pomu/plus/count.json".
        ASSERT_TRUE(Settings::instance().setServerBaseUrl("http://127.0.0.1:8080/pomu", why)) << why;
        EXPECT_EQ(HttpManager::serverUrl("%splus/count.json"), "http://127.0.0.1:8080/pomu/plus/count.json");
        EXPECT_EQ(HttpManager::serverUrl("%splusadditions/%d.json", 3),
                  "http://127.0.0.1:8080/pomu/plusadditions/3.json");
        // Settings is shared by the whole process, so the changed base must not carry over into
        // later tests.
        Settings::instance().resetToDefaults();
    });
}

TEST(HttpManagerMembers, IntegerMembersNeverThrow) {
    const std::string text =
        R"({"n":3,"d":2.9,"neg":-2.9,"t":true,"s":"3","null":null,"big":1e20,"small":-1e20,"a":[1]})";
    Json::Value reply;
    std::unique_ptr<Json::CharReader> reader(Json::CharReaderBuilder().newCharReader());
    ASSERT_TRUE(reader->parse(text.data(), text.data() + text.size(), &reply, nullptr));
    struct Case {
        const char* key;
        int expected;
    };
    // The fallback -7 is a number no conversion here yields, so it shows plainly when a member was
    // not taken. Reals lose their fraction towards zero (2.9 gives 2, -2.9 gives -2), reals
    // outside the int range stop at its limits, and true counts as 1. Text gives the fallback even
    // when it holds digits, as "3" does.
    for (const Case& c : {Case{"n", 3}, Case{"d", 2}, Case{"neg", -2}, Case{"t", 1}, Case{"s", -7},
                          Case{"null", -7}, Case{"missing", -7}, Case{"big", INT_MAX}, Case{"small", INT_MIN},
                          Case{"a", -7}}) {
        EXPECT_EQ(HttpManager::intMember(reply, c.key, -7), c.expected) << c.key;
    }
    // JsonCpp raises an error when a member is looked up on a text value, so the reply's own kind
    // has to be checked before the key.
    EXPECT_EQ(HttpManager::intMember(Json::Value("text"), "n", -7), -7);
}

}  // namespace
