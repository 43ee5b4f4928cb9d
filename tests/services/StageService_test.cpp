// What the stage service client makes of a reply, and what a play report sends.

#include <gtest/gtest.h>

#include <json/json.h>

#include "services/StageService.h"

// Passes sortReply made-up outcomes of a request (whether the server was reached, the status, the
// body text) and compares the kind it picks, whether a JSON object was kept, and the status. The
// second test parses the text from playBody back into JSON, once without a drop and once with one.
// Both calls are static, so no service object or connection is set up.
TEST(StageService, RepliesAreSortedIntoWhatAScreenCanSay) {
    using Kind = ServiceReply::Kind;
    // The last row keeps only a pointer into this string, so it has to outlive the table. The row
    // expects an ordinary Unreachable reply from 100000 open brackets.
    const std::string deep(100000, '[');
    struct Case {
        const char* name;
        bool reached;
        long status;
        const char* body;
        Kind kind;
        bool hasBody;
    } cases[] = {
        {"a page", true, 200, R"({"stages":[],"next":null})", Kind::Ok, true},
        {"a new player", true, 201, R"({"token":"t"})", Kind::Ok, true},
        {"deleted: no body", true, 204, "", Kind::Ok, false},
        {"another 2xx without a body", true, 202, "", Kind::Unreachable, false},
        {"an array", true, 200, "[]", Kind::Unreachable, false},
        {"not JSON", true, 200, "<html>", Kind::Unreachable, false},
        {"empty", true, 200, "", Kind::Unreachable, false},
        {"no such stage", true, 404, R"({"error":"not_found","message":"no stage"})", Kind::NotFound, true},
        {"refused with a reason", true, 422, R"({"error":"bad_json","message":"x"})", Kind::Refused, true},
        {"a proxy's page", true, 502, "<html>bad gateway</html>", Kind::Refused, false},
        {"no connection", false, 0, "", Kind::Unreachable, false},
        {"deep nesting", true, 200, deep.c_str(), Kind::Unreachable, false},
    };
    for (const Case& c : cases) {
        const ServiceReply reply = StageService::sortReply(c.reached, c.status, c.body);
        EXPECT_EQ(reply.kind, c.kind) << c.name;
        // The kind alone does not tell whether there is a body: the 204 row is Ok and the 502 row
        // is Refused, and neither holds an object.
        EXPECT_EQ(reply.body.isObject(), c.hasBody) << c.name;
        EXPECT_EQ(reply.status, c.status) << c.name;
    }
}

TEST(StageService, APlaySendsItsDropOnlyWithAClear) {
    Json::Value play, clear;
    Json::Reader reader;
    ASSERT_TRUE(reader.parse(StageService::playBody(std::nullopt), play));
    EXPECT_TRUE(play.isObject());
    // isMember is also true for a member that holds null, so the key itself has to be left out.
    EXPECT_FALSE(play.isMember("drop"));
    ASSERT_TRUE(reader.parse(StageService::playBody(ServiceDrop{2, 318.5, 1.25}), clear));
    EXPECT_EQ(clear["drop"]["size"].asInt(), 2);
    EXPECT_DOUBLE_EQ(clear["drop"]["x"].asDouble(), 318.5);
    EXPECT_DOUBLE_EQ(clear["drop"]["at"].asDouble(), 1.25);
}
