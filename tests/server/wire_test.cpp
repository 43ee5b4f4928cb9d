// What every request writes without a tree or a serializer of a library in
// between: reply heads (the bytes Beast wrote before), JSON strings and stage
// replies (the text jsoncpp writes), and the request log's lines and their order.

#include <gtest/gtest.h>

#include <json/reader.h>
#include <json/writer.h>

#include <boost/beast/http.hpp>

#include <cstdio>
#include <sstream>
#include <thread>

#include "api/ApiJson.h"
#include "api/Exchange.h"
#include "http/WireReply.h"
#include "ops/JsonText.h"
#include "ops/RequestLog.h"

namespace stageserver {
namespace {

namespace http = boost::beast::http;

/// The reply as Beast's own serializer writes it.
std::string beastWire(const Reply& reply, bool keepAlive, bool head) {
    // The steps below depend on their order: the reply's own headers go in first, then Beast
    // adjusts Connection and Content-Length on top of them.
    http::response<http::string_body> response;
    response.version(11);
    // The numeric overload also takes codes Beast has no name for, such as the 299 among the
    // cases.
    response.result(static_cast<unsigned>(reply.status));
    response.set(http::field::server, "pomu-server");
    // set replaces a field of the same name whatever its case, so Retry-After 5 followed by
    // retry-after 7 leaves one line, with 7.
    for (const auto& [name, value] : reply.headers) response.set(name, value);
    response.keep_alive(keepAlive);
    if (!head) response.body() = reply.body;
    // Content-Length comes from the body and replaces one the reply brought: the 299 case claims
    // 99 but has an empty body, so 0 is written.
    response.prepare_payload();
    // For HEAD the body was left out, so the length counted above is 0. It is set again to what a
    // GET would send, 3000 in the gzip case, except for 204 and 304.
    if (head && reply.status != 204 && reply.status != 304) response.content_length(reply.body.size());
    std::ostringstream out;
    out << response;
    return out.str();
}

TEST(WireReplies, TheSameBytesAsBeastWrites) {
    struct Case {
        int status;
        std::vector<std::pair<std::string, std::string>> headers;
        std::string body;
        bool keepAlive, head;
    };
    // Beyond plain replies, the cases cover a Connection header already set when the connection
    // closes, statuses without a body, HEAD with and without keep-alive, a header given twice in
    // different case, and a wrong Content-Length.
    const std::vector<Case> cases = {
        {200, {{"Content-Type", "application/json"}, {"Cache-Control", "no-cache"}, {"ETag", "\"ab\""}}, "{\"a\":1}", true, false},
        {404, {{"Content-Type", "application/json"}}, "{}", false, false},
        {413, {{"Content-Type", "application/json"}, {"Connection", "close"}}, "{\"error\":\"too_large\"}", false, false},
        {204, {}, "", true, false},
        {304, {{"ETag", "\"ab\""}}, "", true, false},
        {200, {{"Content-Type", "text/html"}, {"Content-Encoding", "gzip"}}, std::string(3000, 'x'), true, true},
        {503, {{"Retry-After", "5"}, {"retry-after", "7"}}, "{}", true, false},
        {299, {{"Content-Length", "99"}}, "", true, false},
        {507, {}, "full", false, true},
    };
    for (const Case& c : cases) {
        Reply reply;
        reply.status = c.status;
        reply.headers = c.headers;
        reply.body = c.body;
        // wireReplyHead gives only the head, so the body is added here, except for HEAD, where the
        // announced length stands without any bytes after it.
        EXPECT_EQ(wireReplyHead(reply, c.keepAlive) + (c.head ? "" : c.body), beastWire(reply, c.keepAlive, c.head))
            << c.status;
    }
}

std::string jsoncppString(const std::string& text, bool emitUtf8) {
    Json::StreamWriterBuilder builder;
    // Without indentation jsoncpp writes everything on one line and adds no newline, so the text
    // can be compared byte for byte.
    builder["indentation"] = "";
    builder["emitUTF8"] = emitUtf8;
    return Json::writeString(builder, Json::Value(text));
}

TEST(JsonStrings, TheSameTextAsJsoncppWrites) {
    // Every ASCII byte but zero, so each control character, the quote, the backslash and DEL are
    // compared in both modes.
    std::string everyAscii;
    for (int c = 1; c < 0x80; ++c) everyAscii += char(c);
    for (const std::string& text : {std::string(), std::string("plain"), std::string("{\"balls\":[\"a\\\\b\"]}"), everyAscii,
                                    std::string("tab\there\r\nend\b\f\x1f"), std::string("Pomu\xc3\xa9 \xe3\x81\xbd \xf0\x9f\x8d\xa9"),
                                    std::string("bad \xff\xfe utf-8 \xc3"), std::string("del \x7f")}) {
        std::string raw, escaped;
        appendJsonString(raw, text, JsonUnicode::Raw);
        appendJsonString(escaped, text, JsonUnicode::Escaped);
        EXPECT_EQ(raw, jsoncppString(text, true)) << text;
        EXPECT_EQ(escaped, jsoncppString(text, false)) << text;
    }
}

// stageText writes the reply directly while stageJson builds a tree first; both must give the same
// text. The records are copied from one another, so a field set on one before the copy carries
// over to the next.
TEST(JsonStrings, AStageReplyIsTheTextOfItsTree) {
    StageRecord imported;
    imported.id = "ABCDEFGH";
    imported.document = "{\"balls\":[{\"mx\":\"1\",\"my\":\"0\",\"px\":\"3\",\"py\":\"4\"}]}";
    imported.created = 1700000000123;
    StageRecord named = imported;
    named.authorId = "0123456789ABCDEF";
    named.authorName = "Ch\xc3\xa9ri \"Q\" \\ \x01";
    // Too large for 32 bits, so a counter narrowed on the way would show.
    named.plays = 9876543210;
    named.clears = 7;
    named.featured = true;
    named.proof = Proof{{2, 320.5, 0.25}, 480};
    // An author id without a name, and a time before 1970: the optional name and the sign are each
    // written on their own account.
    StageRecord nameless = named;
    nameless.authorName.reset();
    nameless.created = -1;
    for (const StageRecord& stage : {imported, named, nameless}) EXPECT_EQ(stageText(stage), jsonText(stageJson(stage)));
}

TEST(RequestLog, ALineIsJsonWithEveryFieldAndNoMore) {
    const std::string path = "/v1/stages/\"quoted\"\n\xc3\xa9\xff";
    std::string line;
    // The duration is given in seconds and logged in milliseconds: 0.0012345 s is 1.2345 ms, which
    // the line carries with three decimals as 1.234.
    appendRequestLine(line, {"203.0.113.7", "GET", "GET /v1/stages/{id}", path, 404, 54, 0.0012345}, 1700000000123);
    Json::Value parsed;
    std::istringstream in(line);
    ASSERT_TRUE(Json::parseFromStream(Json::CharReaderBuilder(), in, &parsed, nullptr)) << line;
    // jsoncpp lists members sorted by name, so this checks which fields there are, not the order
    // they are written in.
    EXPECT_EQ(parsed.getMemberNames(), (std::vector<std::string>{"bytes", "client", "method", "ms", "path", "route", "status", "time"}));
    EXPECT_EQ(parsed["client"].asString(), "203.0.113.7");
    EXPECT_EQ(parsed["status"].asInt(), 404);
    EXPECT_EQ(parsed["bytes"].asInt(), 54);
    EXPECT_DOUBLE_EQ(parsed["ms"].asDouble(), 1.234);
    EXPECT_EQ(parsed["time"].asString(), "2023-11-14T22:13:20.123Z");
    // The path holds a newline; written raw it would split one request over two lines of the log.
    EXPECT_EQ(line.find('\n'), std::string::npos);
    // Any byte past ASCII is escaped; the bytes of UTF-8 come back as they were sent.
    EXPECT_EQ(line.find('\xc3'), std::string::npos);
    // These 20 bytes are the 11 of /v1/stages/, the 8 of the quoted word with its quotes, and the
    // newline.
    EXPECT_EQ(parsed["path"].asString().substr(0, 20), path.substr(0, 20));
    // Within one second the milliseconds still move.
    std::string later;
    // 876 ms after the first line but in the same second: the date and time stay and only .123
    // becomes .999. The duration also shows that a whole number of milliseconds keeps one decimal,
    // 12.0.
    appendRequestLine(later, {"a", "GET", "r", "/", 200, 0, 0.012}, 1700000000999);
    EXPECT_NE(later.find("\"ms\":12.0,"), std::string::npos) << later;
    EXPECT_NE(later.find("\"time\":\"2023-11-14T22:13:20.999Z\""), std::string::npos) << later;
}

TEST(RequestLog, LinesFromEveryThreadArriveWholeAndAnEventComesAfterThem) {
    std::FILE* file = std::tmpfile();
    ASSERT_NE(file, nullptr);
    setLogOutput(file);
    constexpr int kThreads = 4, kLines = 2000;
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t)
        threads.emplace_back([t] {
            for (int i = 0; i < kLines; ++i)
                logRequest({"127.0.0.1", "GET", "thread " + std::to_string(t), "/" + std::to_string(i), 200, 0, 0});
        });
    for (std::thread& t : threads) t.join();
    // Logged after the joins, so every request line was handed over before it; the event must then
    // be the last line of the file.
    logEvent("checked", "after every request");
    // With no output set, the request below must leave no line; the count at the end would show
    // it.
    setLogOutput(nullptr);
    logRequest({"127.0.0.1", "GET", "unseen", "/", 200, 0, 0});

    std::rewind(file);
    std::vector<int> next(kThreads, 0);
    // Longer than any line logged here, so each fgets gives a whole line and the count of reads is
    // the count of lines.
    char buffer[512];
    int lines = 0;
    std::string last;
    while (std::fgets(buffer, sizeof buffer, file)) {
        last = buffer;
        ++lines;
        Json::Value line;
        std::istringstream in(last);
        ASSERT_TRUE(Json::parseFromStream(Json::CharReaderBuilder(), in, &line, nullptr)) << last;
        // The event has no route and belongs to no thread's sequence.
        if (!line.isMember("route")) continue;
        // "thread " is 7 characters, so what follows is the thread's number. Lines of different
        // threads may mix freely; only the order within each thread is checked.
        const int t = std::stoi(line["route"].asString().substr(7));
        EXPECT_EQ(line["path"].asString(), "/" + std::to_string(next[t]++));  // each thread's lines in its order
    }
    std::fclose(file);
    // The log is put back on stdout for the tests that run after this one in the same process.
    setLogOutput(stdout);
    // 4 threads of 2000 lines make 8000, and the event is one more.
    EXPECT_EQ(lines, kThreads * kLines + 1);
    EXPECT_NE(last.find("\"event\":\"checked\""), std::string::npos);
}

}  // namespace
}  // namespace stageserver
