// What publishing sends, the links a stage is shared by, and what of a
// refusal the player is shown.

#include <gtest/gtest.h>

#include <json/json.h>

#include "services/MyStages.h"
#include "services/Settings.h"

// Checks three outputs of MyStages as text: the body a publish sends, the links a stage is shared
// by, and the reason shown for a refusal. The body is parsed back as JSON, so member order and
// spacing don't matter. The links depend on the Settings singleton, which has to be set before
// they are asked for. A refusal goes through StageService::sortReply first, and refusalReason
// works on the reply that it returns.
TEST(MyStages, APublishCarriesTheDocumentAsTextAndTheProofAsADrop) {
    Json::Value body;
    const std::string document = R"({"balls":[{"mx":"0","my":"0","px":"5","py":"1"}]})";
    ASSERT_TRUE(Json::Reader().parse(MyStages::publishBody(document, ServiceDrop{2, 320, 0.25}), body));
    EXPECT_EQ(body["document"].asString(), document);
    EXPECT_EQ(body["proof"]["size"].asInt(), 2);
    EXPECT_DOUBLE_EQ(body["proof"]["x"].asDouble(), 320);
    EXPECT_DOUBLE_EQ(body["proof"]["at"].asDouble(), 0.25);
}

TEST(MyStages, ThePageLinkStandsOnThePagesOriginElseOnTheService) {
    struct Case {
        const char* name;
        const char* origin;
        const char* service;
        const char* link;
    } cases[] = {
        {"the page", "https://pomu.example/play/", "https://api.example/", "https://pomu.example/play/index.html#stage/0123ABCD"},
        {"the desktop with a service", "", "http://127.0.0.1:8090/", "http://127.0.0.1:8090/index.html#stage/0123ABCD"},
        {"no service", "", "", ""},
    };
    for (const Case& c : cases) {
        // The singleton outlives a case, so the first row's origin would still be set in the
        // second row, which expects the service's link.
        Settings::instance().resetToDefaults();
        std::string error;
        if (*c.origin) {
            ASSERT_TRUE(Settings::instance().setOriginServiceUrl(c.origin, error)) << error;
        }
        if (*c.service) {
            ASSERT_TRUE(Settings::instance().setStageServiceUrl(c.service, error)) << error;
        }
        EXPECT_EQ(MyStages::pageLink("0123ABCD"), c.link) << c.name;
        const std::string shared = MyStages::shareText("0123ABCD");
        // rfind with position 0 can match only at the very start, so a result of 0 means the text
        // begins with these two lines.
        EXPECT_EQ(shared.rfind("STAGE 0123ABCD\npomu-plus://stage/0123ABCD\n", 0), 0u) << c.name;
        EXPECT_EQ(shared.find("index.html") != std::string::npos, *c.link != 0) << c.name;
        // A page shows its own link; the desktop, the game's.
        EXPECT_EQ(MyStages::shownLink("0123ABCD"), *c.origin ? c.link : "pomu-plus://stage/0123ABCD") << c.name;
    }
    Settings::instance().resetToDefaults();
}

TEST(MyStages, ARefusalIsShownAsTheServiceSaidItOnOneBoundedLine) {
    const std::string longWord(400, 'x');
    const std::string longKana = [] {
        // One byte plus 99 characters of 3 bytes is 298; a hundredth would end at 301, past the
        // limit of 300. The cut therefore falls back to 298.
        std::string text = "a";  // then 3 bytes a character: byte 300 is inside one
        for (int i = 0; i < 120; ++i) text += "あ";
        return text;
    }();
    struct Case {
        const char* name;
        std::string body;
        std::string reason;
    } cases[] = {
        {"its message", R"({"error":"proof_does_not_clear","message":"the proof does not clear the stage"})",
         "the proof does not clear the stage"},
        {"with the first problem",
         R"({"error":"bad_stage","message":"bad stage","problems":[{"line":1,"message":"px 12 is out of range"},{"line":2,"message":"b"}]})",
         "bad stage: px 12 is out of range"},
        {"control characters", "{\"error\":\"x\",\"message\":\"one\\ntwo\\u001b[31m\"}", "one two [31m"},
        {"nothing said", R"({"error":"x"})", ""},
        {"a long message", R"({"message":")" + longWord + R"("})", std::string(300, 'x') + "…"},
        {"cut between characters", R"({"message":")" + longKana + R"("})", longKana.substr(0, 298) + "…"},
    };
    for (const Case& c : cases) {
        const ServiceReply reply = StageService::sortReply(true, 422, c.body);
        EXPECT_EQ(MyStages::refusalReason(reply), c.reason) << c.name;
    }
    // A body that is not JSON gives no reason at all, so its markup is not shown.
    EXPECT_EQ(MyStages::refusalReason(StageService::sortReply(true, 502, "<html>")), "");
}
