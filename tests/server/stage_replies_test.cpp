// Stage fetches answered from kept replies: whatever changed in the database
// since (counters, the author's name, featured, hidden, another stage under
// the same id) shows in the very next reply and its ETag.

#include <gtest/gtest.h>

#include "ApiHarness.h"
#include "api/ApiJson.h"

namespace stageserver {
namespace {

TEST(StageReplies, EveryChangeShowsInTheNextFetch) {
    ApiHarness h;
    h.gate.open();
    const auto author = h.newPlayer(), player = h.newPlayer();
    const Reply upload = h.call("POST", "/v1/stages", uploadBody(3, 200), author);
    ASSERT_EQ(upload.status, 201) << upload.body;
    const std::string id = upload.body.substr(upload.body.find("\"id\":\"") + 6, 8);
    const std::string path = "/v1/stages/" + id;

    std::string lastTag;
    // The reply is the stage as the database has it now, under a tag of its own.
    auto fetchMatches = [&](const char* after) {
        const Reply reply = h.call("GET", path);
        ASSERT_EQ(reply.status, 200) << after;
        const std::optional<StageRecord> stage = h.store.stage(id);
        ASSERT_TRUE(stage) << after;
        EXPECT_EQ(reply.body, stageText(*stage)) << after;
        EXPECT_NE(reply.header("ETag"), lastTag) << after;
        lastTag = reply.header("ETag");
        // Again: the kept reply, the same to the byte.
        const Reply again = h.call("GET", path);
        EXPECT_EQ(again.body, reply.body) << after;
        EXPECT_EQ(again.header("ETag"), lastTag) << after;
    };
    fetchMatches("upload");
    ASSERT_EQ(h.call("POST", path + "/plays", "{}", player).status, 200);
    fetchMatches("a play");
    ASSERT_EQ(h.call("POST", path + "/plays", "{\"drop\":{\"size\":2,\"x\":200,\"at\":0.1}}", player).status, 200);
    fetchMatches("a clear");
    ASSERT_EQ(h.call("PATCH", "/v1/players/me", "{\"name\":\"Renamed\"}", author).status, 200);
    fetchMatches("the author's new name");
    ASSERT_TRUE(h.store.feature(id));
    fetchMatches("featured");

    std::map<std::string, std::string> held{{"if-none-match", lastTag}};
    EXPECT_EQ(h.call("GET", path, "", held).status, 304);
    ASSERT_EQ(h.call("POST", path + "/plays", "{}", h.newPlayer()).status, 200);
    EXPECT_EQ(h.call("GET", path, "", held).status, 200);  // the held tag is no longer the stage's

    ASSERT_TRUE(h.store.hide(id));
    EXPECT_EQ(h.call("GET", path).status, 404);
    // Another stage taking the id of one deleted: its own document, not the kept one.
    ASSERT_EQ(h.call("DELETE", path, "", author).status, 204);
    h.pool.acquire()->execute("INSERT INTO stages (id, document, document_hash, created) VALUES ($1, $2, $3, $4)",
                              {id, std::string("{\"balls\":[{\"px\":\"7\",\"py\":\"2\"}]}"), std::string("other"),
                               int64_t(1700000000000)});
    lastTag.clear();
    fetchMatches("another stage under the id");
}

TEST(StageReplies, TheKeptRepliesStayWithinTheirBound) {
    StageReplies replies(64 * 1024);
    for (int i = 0; i < 1000; ++i) {
        auto reply = std::make_shared<StageReply>();
        reply->stage.id = std::to_string(i);
        reply->stage.document = std::string(300 + i, 'x');
        reply->text = std::string(400 + i, 'y');
        replies.keep(reply);
        ASSERT_LE(replies.bytes(), 64u * 1024);
    }
    EXPECT_NE(replies.find("999"), nullptr);  // the newest is always kept
    EXPECT_GT(replies.bytes(), 32u * 1024);   // and room is made a part at a time, not by forgetting all
    // A reply larger than the whole bound is never kept.
    auto huge = std::make_shared<StageReply>();
    huge->stage.id = "huge";
    huge->text = std::string(70 * 1024, 'z');
    replies.keep(huge);
    EXPECT_EQ(replies.find("huge"), nullptr);
}

}  // namespace
}  // namespace stageserver
