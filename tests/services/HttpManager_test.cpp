// HttpManager against a real server on loopback: every row of the failure
// table, the reply's members reaching the callback, and replies that arrive
// after their screen is gone.

#include "services/HttpManager.h"

#include <gtest/gtest.h>
#include <json/reader.h>
#include <json/writer.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <climits>

#include "engine/scene/Node.h"
#include "services/Settings.h"
#include "support/LoopbackPort.h"
#include "support/OnlineTest.h"

namespace {

// Without indentation the writer puts everything on one line. JsonCpp keeps an object's members
// sorted by name, so the expected strings list "count" before "error" whatever the order in the
// body.
std::string compact(const Json::Value& v) {
    Json::StreamWriterBuilder b;
    b["indentation"] = "";
    return Json::writeString(b, v);
}

// Counters and not flags, so that a callback called twice, or both being called, shows up as a
// failure.
struct Outcome {
    int successCalls = 0, errorCalls = 0;
    Json::Value argument;
};

/// Sends GET `url` through an HttpManager the way every screen does.
void send(const std::string& url, Outcome& outcome) {
    auto request = std::make_shared<HttpManager>();
    request->setUrl(url);
    request->setMethod(engine::HttpRequest::Method::Get);
    // The first callback is for success, the second for failure. Both hold a reference to outcome,
    // so the caller's Outcome has to live until the reply has been delivered.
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
    std::string logged;    // the line that shows the body ("" = the body is not logged)
};

// A reply that is JSON but not an object: a string of 3 MB.
const std::string kLargeBody = "\"" + std::string(3u << 20, 'x') + "\"";

// The case's name stands for it in test names and failure messages.
void PrintTo(const ReplyCase& c, std::ostream* os) { *os << c.name; }

class Replies : public ::testing::TestWithParam<ReplyCase> {};

TEST_P(Replies, ReachExactlyOneCallback) {
    const ReplyCase& c = GetParam();
    StageServer server({{"/reply", {c.status, c.body}}});
    runGame([&](TestGame& game) {
        Outcome outcome;
        send(server.base() + "reply", outcome);
        // The access is logged on sending, before any answer has come in.
        EXPECT_EQ(game.logCount("httpAccess"), 1);
        ASSERT_TRUE(answerRequests(game));
        // The extra frames give a second, unwanted callback time to arrive before the calls are
        // counted.
        game.frames(2);
        EXPECT_EQ(outcome.successCalls, c.success ? 1 : 0);
        EXPECT_EQ(outcome.errorCalls, c.success ? 0 : 1);
        EXPECT_EQ(compact(outcome.argument), c.argument);
        if (c.logged.empty()) {
            EXPECT_EQ(game.logCount(c.body), 0);
        } else {
            EXPECT_EQ(game.logCount(c.logged), 1);
        }
        // Whatever the server sent, a log line stays short and holds no control byte.
        for (const std::string& line : game.logLines) {
            // At most 512 bytes of a body are shown, and an escaped byte such as \x1b takes four
            // characters, which gives 4 * 512. The other 32 leave room for the ending with the
            // size, as in "... (3145730 bytes)".
            EXPECT_LE(line.size(), 4u * 512 + 32);
            // The loop variable is unsigned because the bytes of Japanese text lie above 0x7F and
            // would be negative, and so below 0x20, in a signed char.
            for (unsigned char ch : line) ASSERT_TRUE(ch >= 0x20 && ch != 0x7F) << int(ch);
        }
    });
}

// A 200 reply holding an object succeeds when "error" is missing, null, 0 or false; any other
// "error" fails and hands over the object itself. Whatever is no object, or has another status,
// fails with a plain {"error":0}. The size logged for the large string is 3 * 1048576 characters
// plus its two quotes, 3145730.
INSTANTIATE_TEST_SUITE_P(
    FailureTable, Replies,
    ::testing::Values(
        ReplyCase{"ErrorZero", 200, R"({"error":0,"count":3})", true, R"({"count":3,"error":0})", ""},
        ReplyCase{"ErrorMissing", 200, R"({"json":"x"})", true, R"({"json":"x"})", ""},
        ReplyCase{"ErrorNull", 200, R"({"error":null,"a":1})", true, R"({"a":1,"error":null})", ""},
        ReplyCase{"ErrorFalse", 200, R"({"error":false})", true, R"({"error":false})", ""},
        ReplyCase{"ErrorOne", 200, R"({"error":1,"why":"closed"})", false, R"({"error":1,"why":"closed"})", ""},
        ReplyCase{"ErrorTrue", 200, R"({"error":true})", false, R"({"error":true})", ""},
        // Not a kind the server sends: refused, never taken for success.
        ReplyCase{"ErrorText", 200, R"({"error":"busy"})", false, R"({"error":"busy"})", ""},
        ReplyCase{"Array", 200, "[]", false, R"({"error":0})", "[] (2 bytes)"},
        ReplyCase{"Number", 200, "42", false, R"({"error":0})", "42 (2 bytes)"},
        // Terminal controls (a title change, a screen wipe, an 8-bit CSI) and a
        // byte that is not UTF-8 are written escaped; Japanese text stays.
        ReplyCase{"TerminalControls", 200, "\"\x1b]0;owned\x07\x1b[2J\xc2\x9b\xff" "ス\"", false,
                  R"({"error":0})", R"("\x1b]0;owned\x07\x1b[2J\xc2\x9b\xffス" (22 bytes))"},
        ReplyCase{"LargeString", 200, kLargeBody, false, R"({"error":0})",
                  kLargeBody.substr(0, 512) + "... (3145730 bytes)"},
        ReplyCase{"EmptyBody", 200, "", false, R"({"error":0})", ""},
        ReplyCase{"NotJson", 200, "<html>", false, R"({"error":0})", ""},
        ReplyCase{"Status500WithObject", 500, R"({"error":0,"count":3})", false, R"({"error":0})", ""},
        ReplyCase{"Status404", 404, R"({"count":3})", false, R"({"error":0})", ""}),
    [](const ::testing::TestParamInfo<ReplyCase>& info) { return std::string(info.param.name); });

TEST(HttpManagerTransport, RefusedConnectionAndOversizedBodyFail) {
    // This is valid JSON without an "error" member, so only its size can make it fail. The 3 MB
    // string in the table above is received whole, so the limit lies between the two.
    const std::string big = R"({"json":")" + std::string(4u << 20, 'x') + R"("})";
    StageServer server({{"/big", {200, big}}});
    // Nothing listens on this port, so the connection is refused and no reply ever exists.
    const int port = unusedLoopbackPort();
    runGame([&](TestGame& game) {
        Outcome refused, oversized;
        send("http://127.0.0.1:" + std::to_string(port) + "/plus/count.json", refused);
        send(server.base() + "big", oversized);
        ASSERT_TRUE(answerRequests(game));
        // Failures of the transport look to the callback just like an unreadable reply: one error
        // call with {"error":0}.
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
    // Bound below as both the success and the error callback, so a reply of either kind would be
    // counted.
    void onReply(Json::Value) { ++replies; }
    int replies = 0;
};

TEST(HttpManagerLifetime, AReplyAfterItsScreenIsGoneReachesNothing) {
    StageServer server({{"/plus/count.json", {200, R"({"count":3})"}}});
    runGame([&](TestGame& game) {
        auto gone = std::make_shared<CountingScreen>();
        auto kept = std::make_shared<CountingScreen>();
        // The braced list holds copies of both pointers, which end with the loop. After that, gone
        // is the only owner of its screen, unless a callback holds one.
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
        // Proves that weakJsonCallback() does not keep the screen alive; with an owning callback
        // the rest of the test would show nothing.
        ASSERT_TRUE(watch.expired());
        ASSERT_TRUE(answerRequests(game));
        // The count on the living screen shows that replies were delivered, while the request of
        // the destroyed one ended without touching it.
        EXPECT_EQ(kept->replies, 1);
    });
}

TEST(HttpManagerUrls, EndpointsAreFormattedWithTheServerBase) {
    runGame([](TestGame&) {
        std::string why;
        // The base is given without a closing slash and the formats have none after %s either, so
        // the slash before "plus" has to come from the base as it is inserted.
        ASSERT_TRUE(Settings::instance().setServerBaseUrl("http://127.0.0.1:8080/pomu", why)) << why;
        EXPECT_EQ(HttpManager::serverUrl("%splus/count.json"), "http://127.0.0.1:8080/pomu/plus/count.json");
        EXPECT_EQ(HttpManager::serverUrl("%splusadditions/%d.json", 3),
                  "http://127.0.0.1:8080/pomu/plusadditions/3.json");
        // The settings are one shared object, so the changed base is put back for whatever runs
        // next.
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
    // Numbers are cut towards zero, so 2.9 gives 2 and -2.9 gives -2; those beyond the int range
    // stop at its ends, and true counts as 1. Text, null, arrays and missing members give the
    // fallback, even the text "3". No member has the value -7, so a fallback cannot be mistaken
    // for a converted one.
    for (const Case& c : {Case{"n", 3}, Case{"d", 2}, Case{"neg", -2}, Case{"t", 1}, Case{"s", -7},
                          Case{"null", -7}, Case{"missing", -7}, Case{"big", INT_MAX}, Case{"small", INT_MIN},
                          Case{"a", -7}}) {
        EXPECT_EQ(HttpManager::intMember(reply, c.key, -7), c.expected) << c.key;
    }
    // A reply that is no object has no members to look up, and JsonCpp would throw on a lookup by
    // name in a string, so the fallback has to come back before that.
    EXPECT_EQ(HttpManager::intMember(Json::Value("text"), "n", -7), -7);
}

}  // namespace
