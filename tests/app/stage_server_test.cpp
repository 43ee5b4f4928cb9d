// The real game against the real stage service: pomu-server imports the
// folder `pomu-stages publish` makes, and pomu-plus --headless plays an
// additional stage from it; then a stage uploaded through the API (with its
// proof) and featured is played the same way.

#include <gtest/gtest.h>
#include <httplib.h>

#include <fstream>
#include <thread>

#include "AdditionalStageReplay.h"
#include "ServiceProcess.h"

namespace {

/// Plays additional stage `stage` (50 + n) from `service` in this process,
/// then replays the same input in pomu-plus --headless and checks that the
/// program cleared it too, with its one request for the stage's document.
void expectClearedByTheProgram(const ServiceProcess& service, int stage, const programrun::TempDir& dir) {
    const ReplayedStage replayed = replayAdditionalStage(stage, service.base(), dir);
    ASSERT_EQ(replayed.played.error, "");
    ASSERT_EQ(replayed.run.status, 0) << replayed.run.err;
    const std::vector<Json::Value>& trace = replayed.trace;
    const std::vector<Json::Value> requests = programrun::eventsOf(trace, "http");
    ASSERT_EQ(requests.size(), 1u);
    EXPECT_EQ(requests[0]["url"].asString(), service.base() + "plusadditions/" + std::to_string(stage - 50) + ".json");
    EXPECT_EQ(programrun::gameEvents(trace), programrun::gameEvents(replayed.played.trace));
    EXPECT_EQ(programrun::clearedStages(dir / "data"), (std::vector<int>{stage}));
    EXPECT_NE(service.log().find("\"path\":\"/plusadditions/" + std::to_string(stage - 50) + ".json\",\"route\":\"GET "
                                 "/plusadditions/{n}.json\",\"status\":200"),
              std::string::npos)
        << service.log();
}

TEST(StageService, TheGamePlaysAnImportedAdditionalStage) {
    programrun::TempDir dir;
    ServiceProcess service(dir);
    ASSERT_NE(service.port, 0) << service.log();
    expectClearedByTheProgram(service, 52, dir);
}

TEST(StageService, TheGamePlaysAStageUploadedThroughTheApi) {
    programrun::TempDir dir;
    ServiceProcess service(dir);
    ASSERT_NE(service.port, 0) << service.log();
    httplib::Client client("127.0.0.1", service.port);
    httplib::Result player = client.Post("/v1/players", "{\"name\":\"Maker\"}", "application/json");
    ASSERT_TRUE(player);
    ASSERT_EQ(player->status, 201);
    Json::Value made;
    Json::Reader().parse(player->body, made);
    const httplib::Headers auth{{"Authorization", "Bearer " + made["token"].asString()}};
    // Three balls rising side by side; the drop between the outer two clears them.
    const std::string upload =
        R"({"document":"{\"balls\":[{\"px\":\"4\",\"py\":\"1\"},{\"px\":\"5\",\"py\":\"2\"},{\"px\":\"6\",\"py\":\"1\"}]}",)"
        R"("proof":{"size":2,"x":320,"at":0.1}})";
    httplib::Result uploaded = client.Post("/v1/stages", auth, upload, "application/json");
    ASSERT_TRUE(uploaded);
    ASSERT_EQ(uploaded->status, 201) << uploaded->body;
    Json::Value stage;
    Json::Reader().parse(uploaded->body, stage);
    programrun::RunResult featured = service.verb({"feature", stage["id"].asString()});
    ASSERT_EQ(featured.status, 0) << featured.err;
    EXPECT_NE(featured.out.find("additional stage 5"), std::string::npos) << featured.out;
    expectClearedByTheProgram(service, 55, dir);
}

}  // namespace
