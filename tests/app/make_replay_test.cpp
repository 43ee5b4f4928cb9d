// Making, publishing, finding and deleting a stage with the desktop program
// itself, headless, fed the replays of the screenshots (a phone's window of
// 390 × 844, by touch) against a real pomu-server on loopback: the author
// makes a stage from MAKE, play-tests it to a clear and publishes it; a
// friend on a fresh save types its id on FIND, clears it and then opens its
// link while that game runs; the author's My stages shows the friend's play
// and clear and deletes the stage. The token stays in the save file.

#include <gtest/gtest.h>
#include <httplib.h>
#include <json/json.h>

#include <fstream>
#include <string>
#include <vector>

#include "ProgramRun.h"
#include "ServiceProcess.h"
#include "text/StageId.h"

namespace {

using programrun::TempDir;

const std::string kReplays = std::string(POMU_RESOURCE_DIR) + "/../tools/screenshots/replays/";

/// One headless run of `frames` frames on a window of `size`, traced.
programrun::RunResult play(const TempDir& dir, const std::string& data, const std::string& size, int frames,
                           const std::string& replay, const std::string& trace) {
    return programrun::run(programrun::pomuPlus(),
                           {"--headless", "--size", size, "--frames", std::to_string(frames), "--clock", "1767225600",
                            "--data-dir", dir / data, "--settings", dir / "settings.json", "--language", "en",
                            "--replay", replay, "--trace", dir / trace},
                           dir);
}

/// The friend's replay on the 640 × 1136 window: the title, the FIND tab,
/// `id` on the pad, PLAY, the largest ball dropped at x 320; then the stage's
/// link arrives while that game shows its result.
std::string friendReplay(const std::string& id) {
    std::string lines;
    int frame = 250;
    auto tap = [&](float x, float y) {
        for (const char* phase : {"began", "ended"})
            lines += "{\"frame\":" + std::to_string(frame++) + ",\"touch\":\"" + phase + "\",\"x\":" +
                     std::to_string(x) + ",\"y\":" + std::to_string(y) + "}\n";
    };
    tap(320, 150);  // the title
    frame = 290;
    tap(373, 46);  // FIND, the fourth of six tabs
    frame = 300;
    // The pad: six keys a row, 104 units apart, about the field's centre.
    for (char c : id) {
        const size_t at = kStageIdAlphabet.find(c);
        tap(320 + (float(at % 6) - 2.5f) * 104, 806 - float(at / 6) * 104);
        frame += 2;
    }
    frame = 330;
    tap(320, 162);  // PLAY
    frame = 360;
    tap(320, 301);  // the largest ball
    frame = 400;
    tap(320, 568);  // the drop
    lines += "{\"frame\":560,\"link\":\"stage/" + id + "\"}\n";
    return lines;
}

Json::Value stageOf(httplib::Client& client, const std::string& id, int& status) {
    httplib::Result got = client.Get("/v1/stages/" + id);
    status = got ? got->status : 0;
    Json::Value stage;
    if (got && got->status == 200) Json::Reader().parse(got->body, stage);
    return stage;
}

TEST(MakeReplay, AStageMadeByTouchIsPublishedFoundClearedCountedAndDeleted) {
    TempDir dir;
    ServiceProcess service(dir, {"--token-rate", "0", "--address-rate", "0"});
    ASSERT_NE(service.port, 0) << service.log();
    std::ofstream(dir / "settings.json") << "{\"stageServiceUrl\":\"" << service.base() << "\"}\n";
    httplib::Client client("127.0.0.1", service.port);

    // The author: MAKE, a new stage, a ball by touch, Play, a clear, back, Publish.
    programrun::RunResult made = play(dir, "author", "390x844", 740, kReplays + "make-publish-phone.jsonl", "made.jsonl");
    ASSERT_EQ(made.status, 0) << made.err;
    const std::vector<Json::Value> madeTrace = programrun::readTrace(dir / "made.jsonl");
    const std::vector<Json::Value> published = programrun::eventsOf(madeTrace, "publish");
    ASSERT_EQ(published.size(), 1u) << made.err;
    EXPECT_EQ(published[0]["status"].asInt(), 201);
    const std::string id = published[0]["id"].asString();
    ASSERT_TRUE(readStageId(id));
    int status = 0;
    const Json::Value stage = stageOf(client, id, status);
    EXPECT_EQ(stage["document"].asString(), "{\"balls\":[{\"mx\":\"0\",\"my\":\"0\",\"px\":\"5\",\"py\":\"1\"}]}");

    // The token: in the save file, never in the stored settings, the trace or a log.
    const std::string save = programrun::readText(dir / "author/saveData.db");
    const size_t key = save.find("<key>playerToken</key>");
    ASSERT_NE(key, std::string::npos);
    const size_t open = save.find("<string>", key) + 8;
    const std::string token = save.substr(open, save.find("</string>", open) - open);
    ASSERT_EQ(token.size(), 43u);
    for (const std::string& file : {dir / "author/userDefaults.plist", dir / "made.jsonl"})
        EXPECT_EQ(programrun::readText(file).find(token), std::string::npos) << file;
    EXPECT_EQ(made.err.find(token), std::string::npos);
    EXPECT_EQ(service.log().find(token), std::string::npos);

    // A friend on a fresh save: FIND by the id, a clear, then the link while that game runs.
    const std::string replay = dir / "friend.jsonl";
    std::ofstream(replay) << friendReplay(id);
    programrun::RunResult found = play(dir, "friend", "640x1136", 600, replay, "found.jsonl");
    ASSERT_EQ(found.status, 0) << found.err;
    const std::vector<Json::Value> foundTrace = programrun::readTrace(dir / "found.jsonl");
    bool cleared = false, linked = false;
    for (const Json::Value& over : programrun::eventsOf(foundTrace, "gameover")) cleared = cleared || over["cleared"].asBool();
    for (const Json::Value& line : programrun::eventsOf(foundTrace, "log"))
        linked = linked || line["text"].asString() == "a link opens the player's stage " + id;
    EXPECT_TRUE(cleared) << found.err;
    EXPECT_TRUE(linked);
    EXPECT_EQ(programrun::eventsOf(foundTrace, "scene").back()["layer"].asString(), "game");
    const Json::Value counted = stageOf(client, id, status);
    EXPECT_EQ(counted["plays"].asInt(), 1);
    EXPECT_EQ(counted["clears"].asInt(), 1);

    // The author again: My stages shows the play and the clear; delete, and yes.
    programrun::RunResult mine = play(dir, "author", "390x844", 340, kReplays + "make-mystages-phone.jsonl", "mine.jsonl");
    ASSERT_EQ(mine.status, 0) << mine.err;
    const std::vector<Json::Value> mineTrace = programrun::readTrace(dir / "mine.jsonl");
    const std::vector<Json::Value> lists = programrun::eventsOf(mineTrace, "mystages");
    ASSERT_EQ(lists.size(), 2u) << mine.err;
    ASSERT_EQ(lists[0]["count"].asInt(), 1);
    EXPECT_EQ(lists[0]["stages"][0]["id"].asString(), id);
    EXPECT_EQ(lists[0]["stages"][0]["plays"].asInt(), 1);
    EXPECT_EQ(lists[0]["stages"][0]["clears"].asInt(), 1);
    const std::vector<Json::Value> deleted = programrun::eventsOf(mineTrace, "delete");
    ASSERT_EQ(deleted.size(), 1u);
    EXPECT_EQ(deleted[0]["status"].asInt(), 204);
    EXPECT_EQ(lists[1]["count"].asInt(), 0);
    stageOf(client, id, status);
    EXPECT_EQ(status, 404);
}

}  // namespace
