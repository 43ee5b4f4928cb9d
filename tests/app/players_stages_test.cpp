// Players' stages against the real stage service: pomu-server on loopback
// with a fresh database, stages uploaded through its API with their proofs,
// and the real menu and game screen played headless in this process (a fresh
// save each time): FIND a stage by its id, play and clear it, and the
// service's counters go up; the list's pages; a link while a game runs; the
// service stopped, and a play made then sent once it is back.

#include <gtest/gtest.h>
#include <httplib.h>
#include <json/json.h>

#include <algorithm>
#include <chrono>
#include <fstream>
#include <thread>

#include "ServiceGame.h"
#include "engine/scene/Director.h"
#include "layout/FieldLayout.h"
#include "navigation/Navigation.h"
#include "overlays/TarviAlert.h"
#include "screens/find/FindLayer.h"
#include "screens/game/GameLayer.h"
#include "screens/menu/MenuLayer.h"
#include "screens/players/PlayersLayer.h"
#include "services/DataManager.h"
#include "services/NativeCodeLauncher.h"
#include "services/PlayerStages.h"
#include "services/RecordingHost.h"
#include "services/SaveKeys.h"
#include "services/Settings.h"
#include "support/TestGame.h"
#include "text/Utility.h"

namespace {

/// True when a list tile shows the cleared look (the stage grid's cleared tile).
bool showsClearedLook(const engine::MenuItem& tile) {
    const std::string path = tile.normalImage()->frame().texture->path();
    const std::string cleared = "stage/stagebg.png";
    return path.size() >= cleared.size() && path.compare(path.size() - cleared.size(), cleared.size(), cleared) == 0;
}

TEST(PlayersStages, FoundByItsIdOnAFreshSaveItIsPlayedClearedAndCounted) {
    programrun::TempDir dir;
    Service service(dir);
    ASSERT_NE(service.process.port, 0) << service.process.log();
    const std::string id = service.upload(oneBall(5, 1));
    ASSERT_EQ(id.size(), 8u);

    onFreshSave(service.process.base(), [&](TestGame& game, RecordingHost& host) {
        // A token edited into the save file is never sent: a new player is made.
        DataManager::getInstance()->setFileText(savekeys::kPlayerToken, "x\r\nX-Injected: 1");
        findAndPlay(game, id);
        ASSERT_TRUE(stepUntil(game, [&] { return runningGame(game) != nullptr; }));
        auto layer = runningGame(game);
        EXPECT_EQ(layer->playerStageId(), id);
        EXPECT_EQ(layer->stageLabel()->string(), id);
        const int points = DataManager::getInstance()->getIntData(savekeys::kPoint);
        ASSERT_TRUE(clearWithTheProof(game));
        // Paid for as any stage; no next stage; no numbered stage recorded.
        EXPECT_EQ(DataManager::getInstance()->getIntData(savekeys::kPoint), points - 4);
        EXPECT_TRUE(DataManager::getInstance()->getStageData().empty());
        EXPECT_TRUE(PlayerStages::isCleared(id));
        ASSERT_TRUE(stepUntil(game, [&] { return game.logged("the stage service counted a play of " + id + " and its clear"); }))
            << service.process.log();

        // The service's token is in the save file, and in no log line.
        const std::string token = DataManager::getInstance()->getFileText(savekeys::kPlayerToken);
        EXPECT_EQ(token.size(), 43u);
        for (const std::string& line : game.logLines) EXPECT_EQ(line.find(token), std::string::npos) << line;
        EXPECT_EQ(service.process.log().find(token), std::string::npos);
        // The document is kept: the stage plays again without asking.
        EXPECT_TRUE(PlayerStages::keptDocument(id).has_value());
        // Shared by its id, which a friend can type on FIND.
        ASSERT_TRUE(stepUntil(game, [&] { return layer->sharePanel()->isVisible(); }));
        layer->pushSSShareBtn(*layer->stopButton());
        const auto shared = std::find_if(host.calls().rbegin(), host.calls().rend(),
                                         [](const auto& call) { return call.name == "openTweetDialogWithImage"; });
        ASSERT_NE(shared, host.calls().rend());
        EXPECT_EQ(shared->args.at(0).rfind("STAGE " + id + "\nCLEAR!!", 0), 0u) << shared->args.at(0);
    });
    const Json::Value stage = service.stage(id);
    EXPECT_EQ(stage["plays"].asInt(), 1);
    EXPECT_EQ(stage["clears"].asInt(), 1);
}

TEST(PlayersStages, TheListShowsPagesOfTwentyNewestFirstWithTheClearedMarked) {
    programrun::TempDir dir;
    Service service(dir);
    ASSERT_NE(service.process.port, 0) << service.process.log();
    std::vector<std::string> ids;
    for (int px : {4, 5, 6})
        for (int py = px == 5 ? 1 : 0; py <= 8 && ids.size() < 23; ++py) {  // (5, 0) is a bundled stage
            if (std::string id = service.upload(oneBall(px, py)); !id.empty()) ids.push_back(id);
            // Stages made in one millisecond have no order of their own: newest
            // first is the order of their ids among them.
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
        }
    ASSERT_EQ(ids.size(), 23u);

    onFreshSave(service.process.base(), [&](TestGame& game, RecordingHost&) {
        DataManager::getInstance()->addFileText(savekeys::kClearedPlayerStages, ids.back());
        auto menu = openMenu(game);
        auto list = std::dynamic_pointer_cast<PlayersLayer>(menu->childByTag(PlayersLayer::kTag));
        ASSERT_TRUE(list);
        EXPECT_TRUE(list->shownIds().empty());  // nothing asked while off screen
        menu->tabOf(PlayersLayer::kTag)->activate();
        ASSERT_TRUE(stepUntil(game, [&] { return !list->isLoading(); }));
        ASSERT_EQ(list->shownIds().size(), 20u);
        EXPECT_EQ(list->shownIds().front(), ids.back());  // the newest first
        EXPECT_TRUE(showsClearedLook(*list->tile(0)));
        EXPECT_FALSE(showsClearedLook(*list->tile(1)));
        ASSERT_TRUE(list->nextButton()->isVisible());
        list->nextButton()->activate();
        ASSERT_TRUE(stepUntil(game, [&] { return !list->isLoading(); }));
        // The last page: the three oldest uploads and the four bundled stages.
        ASSERT_EQ(list->shownIds().size(), 7u);
        EXPECT_FALSE(list->nextButton()->isVisible());
        EXPECT_EQ(list->shownIds()[0], ids[2]);
        list->previousPage();
        ASSERT_TRUE(stepUntil(game, [&] { return !list->isLoading(); }));
        EXPECT_EQ(list->shownIds().front(), ids.back());
    });
}

TEST(PlayersStages, ALinkWhileAGameRunsOpensTheStage) {
    programrun::TempDir dir;
    Service service(dir);
    ASSERT_NE(service.process.port, 0) << service.process.log();
    const std::string id = service.upload(oneBall(4, 2));
    ASSERT_FALSE(id.empty());
    std::ofstream(dir / "settings.json") << "{\"stageServiceUrl\":\"" << service.process.base() << "\"}\n";
    // The link arrives at frame 60 of stage 5, in the id's lower case.
    std::string lower = id;
    for (char& c : lower) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    std::ofstream(dir / "replay.jsonl") << "{\"frame\":60,\"link\":\"stage/" << lower << "\"}\n";
    programrun::RunResult run = programrun::run(
        programrun::pomuPlus(),
        {"--headless", "--stage", "5", "--frames", "120", "--clock", "1700000000", "--data-dir", dir / "data",
         "--settings", dir / "settings.json", "--language", "en", "--replay", dir / "replay.jsonl", "--trace",
         dir / "trace.jsonl"},
        dir);
    ASSERT_EQ(run.status, 0) << run.err;
    const std::vector<Json::Value> trace = programrun::readTrace(dir / "trace.jsonl");
    std::vector<std::string> urls;
    for (const Json::Value& request : programrun::eventsOf(trace, "http")) urls.push_back(request["url"].asString());
    EXPECT_EQ(urls, (std::vector<std::string>{service.process.base() + "v1/stages/" + id})) << run.err;
    bool opened = false;
    for (const Json::Value& line : programrun::eventsOf(trace, "log"))
        opened = opened || line["text"].asString() == "a link opens the player's stage " + id;
    EXPECT_TRUE(opened);
    // Its document is kept in the data folder, for playing offline.
    EXPECT_FALSE(programrun::readText(dir / ("data/stages/" + id + ".json")).empty());
}

TEST(PlayersStages, WithTheServiceStoppedThePagesSaySoAndTheGamePlaysOn) {
    programrun::TempDir dir;
    Service service(dir);
    ASSERT_NE(service.process.port, 0) << service.process.log();
    const std::string kept = service.upload(oneBall(5, 3));
    const std::string other = service.upload(oneBall(5, 4));
    ASSERT_FALSE(kept.empty());
    ASSERT_FALSE(other.empty());
    const std::string document = service.stage(kept)["document"].asString();
    const std::string base = service.process.base();
    service.process.stop();

    onFreshSave(base, [&](TestGame& game, RecordingHost&) {
        DataManager::getInstance()->setStageData(1);
        ASSERT_TRUE(PlayerStages::keepDocument(kept, document));
        auto menu = openMenu(game);
        auto list = std::dynamic_pointer_cast<PlayersLayer>(menu->childByTag(PlayersLayer::kTag));
        menu->tabOf(PlayersLayer::kTag)->activate();
        ASSERT_TRUE(stepUntil(game, [&] { return !list->isLoading(); }));
        auto alert = TarviAlert::getInstance();
        ASSERT_TRUE(TarviAlert::isVisibleAlert());
        EXPECT_EQ(alert->messageLabel()->string(), Utility::getLocalizedString("SERVICE_UNREACHABLE"));
        EXPECT_EQ(list->status(), Utility::getLocalizedString("SERVICE_UNREACHABLE"));
        alert->closeButton()->activate();

        // A stage never opened here cannot be had; one kept plays offline.
        findAndPlay(game, other);
        ASSERT_TRUE(stepUntil(game, [&] { return TarviAlert::isVisibleAlert(); }));
        EXPECT_EQ(alert->messageLabel()->string(), Utility::getLocalizedString("SERVICE_UNREACHABLE"));
        alert->closeButton()->activate();
        findAndPlay(game, kept);
        ASSERT_TRUE(stepUntil(game, [&] { return runningGame(game) != nullptr; }));
        ASSERT_TRUE(clearWithTheProof(game));
        EXPECT_TRUE(PlayerStages::isCleared(kept));
        ASSERT_TRUE(stepUntil(game, [&] { return game.logged("the play of " + kept + " waits to be sent"); }));
        const std::vector<std::string> waiting = DataManager::getInstance()->getFileTexts(savekeys::kWaitingPlays);
        ASSERT_EQ(waiting.size(), 1u);
        EXPECT_EQ(waiting[0].rfind(kept + " ", 0), 0u) << waiting[0] << ": the play with its clearing drop";

        // The built-in stages play as before; nothing saved was lost.
        Navigation::toStage(5);
        step(game, 2);
        ASSERT_TRUE(runningGame(game));
        EXPECT_EQ(runningGame(game)->stageNumber(), 5);
        EXPECT_EQ(DataManager::getInstance()->getStageData().size(), 1u);

        // The service back (on another port): the players' list gets a page and
        // the waiting play goes, its clear proved; a waiting entry that is none
        // (the save is outside input) is dropped.
        service.process.restart({});
        ASSERT_NE(service.process.port, 0) << service.process.log();
        std::string why;
        ASSERT_TRUE(Settings::instance().setStageServiceUrl(service.process.base(), why)) << why;
        DataManager::getInstance()->setFileTexts(savekeys::kWaitingPlays, {kept + " 7 1 1", waiting[0]});
        menu = openMenu(game);
        menu->tabOf(PlayersLayer::kTag)->activate();
        ASSERT_TRUE(stepUntil(game, [&] { return game.logged("counted a waiting play of " + kept + " and its clear"); }));
        EXPECT_TRUE(game.logged("a waiting play that is none is dropped: " + kept + " 7 1 1"));
        EXPECT_TRUE(DataManager::getInstance()->getFileTexts(savekeys::kWaitingPlays).empty());
    });
    // Asked on the port it listens on now.
    httplib::Client client("127.0.0.1", service.process.port);
    const httplib::Result got = client.Get("/v1/stages/" + kept);
    ASSERT_TRUE(got && got->status == 200);
    Json::Value stage;
    ASSERT_TRUE(Json::Reader().parse(got->body, stage));
    EXPECT_EQ(stage["plays"].asInt(), 1);
    EXPECT_EQ(stage["clears"].asInt(), 1);
}

}  // namespace
