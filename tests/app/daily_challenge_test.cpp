// The daily challenge against the real stage service: pomu-server on
// loopback on a fresh database, its clock set by the test (--test-clock), one
// featured stage, and the real menu's DAILY page and game screen played
// headless in this process, a fresh save for each player.

#include <gtest/gtest.h>
#include <httplib.h>
#include <json/json.h>

#include <cstdio>
#include <fstream>

#include "ServiceGame.h"
#include "ServiceMaker.h"
#include "overlays/TarviAlert.h"
#include "screens/daily/DailyLayer.h"
#include "screens/game/ResultLayer.h"
#include "services/DataManager.h"
#include "services/SaveKeys.h"
#include "text/Utility.h"

namespace {

/// 2027-03-14T23:50:00Z, ten minutes before the day turns, and its midnight.
constexpr long long kLateOnDay1 = 1805068200;
constexpr long long kMidnight = kLateOnDay1 + 600;
const char* const kDay1 = "2027-03-14";
const char* const kDay2 = "2027-03-15";

std::string text(const std::string& key) { return Utility::getLocalizedString(key); }

/// The text of `key` with its "%s" filled in.
std::string filled(const std::string& key, const std::string& value) {
    std::string out = text(key);
    out.replace(out.find("%s"), 2, value);
    return out;
}

/// A ranking row as the page shows it.
std::string row(int place, const std::string& name, int frames) {
    char time[24];
    std::snprintf(time, sizeof time, "%.2f s", frames / 60.0);
    return std::to_string(place) + " " + name + " " + time;
}

/// The menu's DAILY page on screen, once its requests have come back.
std::shared_ptr<DailyLayer> openDaily(TestGame& game) {
    auto menu = openMenu(game);
    if (!menu) return nullptr;
    auto page = std::dynamic_pointer_cast<DailyLayer>(menu->childByTag(DailyLayer::kTag));
    if (!page) return nullptr;
    menu->showPage(DailyLayer::kTag);
    EXPECT_TRUE(page->isShownPage());
    EXPECT_TRUE(stepUntil(game, [&] { return !page->isLoading(); }));
    return page;
}

/// Plays the day's stage from the page: the largest ball at `x`, the finger
/// held `heldFrames`; true when it cleared.
bool playDaily(TestGame& game, DailyLayer& page, float x, int heldFrames) {
    if (!page.playButton()->isVisible()) return false;
    page.playButton()->activate();
    if (!stepUntil(game, [&] { return runningGame(game) != nullptr; })) return false;
    return dropOnRunningGame(game, 2, x, heldFrames);
}

/// A key pressed and let go, as a keyboard or a controller's buttons give it.
void press(TestGame& game, engine::KeyCode key) {
    game.director().eventDispatcher().dispatchKey(key, false);
    game.director().eventDispatcher().dispatchKey(key, true);
    step(game);
}

/// The result's line about how the attempt counted, once it shows.
std::string resultNote(TestGame& game) {
    auto layer = runningGame(game);
    return layer ? layer->resultLayer()->noteLabel()->string() : "";
}

/// The service's ranking of `date` as anyone sees it.
Json::Value ranking(const ServiceProcess& process, const std::string& date) {
    httplib::Client client("127.0.0.1", process.port);
    httplib::Result got = client.Get("/v1/daily/" + date + "/ranking");
    Json::Value reply;
    if (got && got->status == 200) Json::Reader().parse(got->body, reply);
    return reply;
}

int dailyRunLines(const TestGame& game) {
    int n = 0;
    for (const std::string& line : game.logLines) n += line.find("the daily run of") != std::string::npos;
    return n;
}

std::string savedToken() { return DataManager::getInstance()->getFileText(savekeys::kPlayerToken); }

TEST(DailyChallenge, PlacesFollowClearFramesOneRunCountsADayAndYesterdaysTableStays) {
    programrun::TempDir dir;
    Service service(dir, {"--test-clock", std::to_string(kLateOnDay1)});
    ASSERT_NE(service.process.port, 0) << service.process.log();
    const std::string id = service.upload(oneBall(5, 1));
    ASSERT_EQ(id.size(), 8u);
    ASSERT_EQ(service.process.verb({"feature", id}).status, 0);
    const std::string base = service.process.base();

    // The first player clears with the finger held a third of a second.
    std::string slowToken;
    onFreshSave(base, [&](TestGame& game, RecordingHost&) {
        game.clock().setWall(double(kLateOnDay1));
        auto page = openDaily(game);
        ASSERT_TRUE(page && page->today());
        EXPECT_EQ(page->today()->date, kDay1);
        EXPECT_EQ(page->today()->id, id);
        EXPECT_EQ(page->countdownText(), filled("DAILY_NEXT_IN", "00:10:00"));
        EXPECT_EQ(page->runText(), text("DAILY_FIRST_RUN"));
        EXPECT_EQ(page->shownRows().size(), 0u);
        const int points = DataManager::getInstance()->getIntData(savekeys::kPoint);
        ASSERT_TRUE(playDaily(game, *page, 320, 20));
        EXPECT_EQ(DataManager::getInstance()->getIntData(savekeys::kPoint), points - 4);  // paid as any stage
        EXPECT_EQ(resultNote(game), text("DAILY_RESULT_RANKED"));
        ASSERT_TRUE(stepUntil(game, [&] { return game.logged("the daily run of 2027-03-14 is ranked 1, at frame"); }))
            << service.process.log();

        // Back on the page: the place, and every later play is practice,
        // even one that clears sooner: nothing more is sent.
        page = openDaily(game);
        ASSERT_TRUE(page);
        EXPECT_EQ(page->runText(), text("DAILY_PRACTICE"));
        EXPECT_EQ(page->placeText().rfind(filled("DAILY_YOUR_PLACE", "1  ("), 0), 0u) << page->placeText();
        const int sent = dailyRunLines(game);
        ASSERT_TRUE(playDaily(game, *page, 320, 1));
        EXPECT_EQ(resultNote(game), text("DAILY_RESULT_PRACTICE"));
        step(game, 30);
        EXPECT_EQ(dailyRunLines(game), sent);
        slowToken = savedToken();
    });
    const int slowFrames = ranking(service.process, kDay1)["ranking"][0]["frames"].asInt();

    // The second player clears sooner and goes first, then takes a name.
    onFreshSave(base, [&](TestGame& game, RecordingHost&) {
        game.clock().setWall(double(kLateOnDay1 + 60));
        auto page = openDaily(game);
        ASSERT_TRUE(page && page->today());
        // By the keys: the first arrow shows the focus on PLAY, Enter plays.
        press(game, engine::KeyCode::Down);
        press(game, engine::KeyCode::Enter);
        ASSERT_TRUE(stepUntil(game, [&] { return runningGame(game) != nullptr; }));
        ASSERT_TRUE(dropOnRunningGame(game, 2, 320, 1));
        ASSERT_TRUE(stepUntil(game, [&] { return game.logged("the daily run of 2027-03-14 is ranked 1, at frame"); }));
        httplib::Client client("127.0.0.1", service.process.port);
        httplib::Result named = client.Patch("/v1/players/me", {{"Authorization", "Bearer " + savedToken()}},
                                             "{\"name\":\"Bee\"}", "application/json");
        ASSERT_TRUE(named && named->status == 200);
    });

    // A third player's drop does not clear: the run is taken, not ranked.
    onFreshSave(base, [&](TestGame& game, RecordingHost&) {
        game.clock().setWall(double(kLateOnDay1 + 120));
        auto page = openDaily(game);
        ASSERT_TRUE(page && page->today());
        EXPECT_FALSE(playDaily(game, *page, 40, 1));
        EXPECT_EQ(resultNote(game), text("DAILY_RESULT_RANKED"));
        ASSERT_TRUE(stepUntil(game, [&] { return game.logged("the daily run of 2027-03-14 did not clear"); }));
        page = openDaily(game);
        EXPECT_EQ(page->runText(), text("DAILY_NOT_RANKED"));
        EXPECT_EQ(page->placeText(), "");
        ASSERT_EQ(page->shownRows().size(), 2u);
    });
    const Json::Value day1 = ranking(service.process, kDay1);
    ASSERT_EQ(day1["ranking"].size(), 2u) << day1;
    const int fastFrames = day1["ranking"][0]["frames"].asInt();
    EXPECT_LT(fastFrames, slowFrames);
    EXPECT_EQ(day1["ranking"][1]["frames"].asInt(), slowFrames);  // the practice clear moved nothing

    // The day turns while a page shows: the server's clock is moved past
    // midnight, and once the device's passes it too the page asks again.
    onFreshSave(base, [&](TestGame& game, RecordingHost&) {
        game.clock().setWall(double(kMidnight - 5));
        auto page = openDaily(game);
        ASSERT_TRUE(page && page->today());
        EXPECT_EQ(page->today()->date, kDay1);
        EXPECT_EQ(page->countdownText(), filled("DAILY_NEXT_IN", "00:00:05"));
        service.process.restart(Service::unlimited({"--test-clock", std::to_string(kMidnight + 5)}));
        ASSERT_NE(service.process.port, 0) << service.process.log();
        std::string why;
        ASSERT_TRUE(Settings::instance().setStageServiceUrl(service.process.base(), why)) << why;
        game.clock().shiftWall(10);
        ASSERT_TRUE(stepUntil(
            game, [&] { return page->today() && page->today()->date == kDay2 && !page->isLoading(); }, 120));
        EXPECT_EQ(page->countdownText(), filled("DAILY_NEXT_IN", "23:59:55"));
        EXPECT_EQ(page->runText(), text("DAILY_FIRST_RUN"));  // a new day, a new ranked run
        EXPECT_TRUE(page->shownRows().empty());
        // Down to the two tables' buttons, across to YESTERDAY, Enter.
        for (engine::KeyCode key :
             {engine::KeyCode::Down, engine::KeyCode::Down, engine::KeyCode::Right, engine::KeyCode::Enter})
            press(game, key);
        EXPECT_TRUE(page->showsYesterday());
        EXPECT_EQ(page->shownRows(),
                  (std::vector<std::string>{row(1, "Bee", fastFrames), row(2, text("DAILY_NO_NAME"), slowFrames)}));
    });
    // Yesterday's table is final: a run for it is refused.
    httplib::Client client("127.0.0.1", service.process.port);
    httplib::Result late = client.Post("/v1/daily/2027-03-14/runs", {{"Authorization", "Bearer " + slowToken}},
                                       "{\"drop\":{\"size\":2,\"x\":320,\"at\":0.1}}", "application/json");
    ASSERT_TRUE(late);
    EXPECT_EQ(late->status, 409);
    EXPECT_EQ(ranking(service.process, kDay1)["ranking"].size(), 2u);
}

TEST(DailyChallenge, OfflineThePageSaysSoAndARunMadeOfflineIsNeverRanked) {
    programrun::TempDir dir;
    const std::vector<std::string> noon{"--test-clock", std::to_string(kLateOnDay1 - 12 * 3600)};
    Service service(dir, noon);
    ASSERT_NE(service.process.port, 0) << service.process.log();
    const std::string id = service.upload(oneBall(5, 1));
    ASSERT_EQ(service.process.verb({"feature", id}).status, 0);

    onFreshSave(service.process.base(), [&](TestGame& game, RecordingHost&) {
        game.clock().setWall(double(kLateOnDay1 - 12 * 3600));
        auto page = openDaily(game);
        ASSERT_TRUE(page && page->today());
        // The connection goes while the day's stage is on screen: the run
        // made then is not taken, and not kept to be sent later.
        service.process.stop();
        ASSERT_TRUE(playDaily(game, *page, 320, 1));
        ASSERT_TRUE(
            stepUntil(game, [&] { return game.logged("did not take the daily run of 2027-03-14 (status 0)"); }));

        page = openDaily(game);
        ASSERT_TRUE(page);
        ASSERT_TRUE(TarviAlert::isVisibleAlert());
        EXPECT_EQ(TarviAlert::getInstance()->messageLabel()->string(), text("SERVICE_UNREACHABLE"));
        EXPECT_EQ(page->status(), text("SERVICE_UNREACHABLE"));
        EXPECT_FALSE(page->playButton()->isVisible());
        TarviAlert::getInstance()->closeButton()->activate();

        // Online again, the same day: the page says the run is not ranked,
        // and a play is practice, which sends nothing.
        service.process.restart(Service::unlimited(noon));
        std::string why;
        ASSERT_TRUE(Settings::instance().setStageServiceUrl(service.process.base(), why)) << why;
        page = openDaily(game);
        ASSERT_TRUE(page && page->today());
        EXPECT_EQ(page->status(), "");
        EXPECT_EQ(page->runText(), text("DAILY_NOT_RANKED"));
        const int sent = dailyRunLines(game);
        ASSERT_TRUE(playDaily(game, *page, 320, 1));
        EXPECT_EQ(resultNote(game), text("DAILY_RESULT_PRACTICE"));
        step(game, 30);
        EXPECT_EQ(dailyRunLines(game), sent);
    });
    EXPECT_EQ(ranking(service.process, kDay1)["ranking"].size(), 0u);
}

TEST(DailyChallenge, AnAttemptLeftBeforeItsEndSpendsTheDaysRankedRun) {
    programrun::TempDir dir;
    Service service(dir, {"--test-clock", std::to_string(kLateOnDay1 - 3600)});
    ASSERT_NE(service.process.port, 0) << service.process.log();
    ASSERT_EQ(service.process.verb({"feature", service.upload(oneBall(5, 1))}).status, 0);

    onFreshSave(service.process.base(), [&](TestGame& game, RecordingHost&) {
        auto page = openDaily(game);
        ASSERT_TRUE(page && page->playButton()->isVisible());
        // A look at the day's stage: the size is paid for, then the back key leaves.
        page->playButton()->activate();
        ASSERT_TRUE(stepUntil(game, [&] { return runningGame(game) && runningGame(game)->sizeButton(2); }));
        runningGame(game)->sizeButton(2)->activate();
        step(game, 30);
        press(game, engine::KeyCode::Back);
        page = openDaily(game);
        ASSERT_TRUE(page);
        EXPECT_EQ(page->runText(), text("DAILY_NOT_RANKED"));
        // What it saw does not make a ranked run of the next attempt.
        ASSERT_TRUE(playDaily(game, *page, 320, 1));
        EXPECT_EQ(resultNote(game), text("DAILY_RESULT_PRACTICE"));
        step(game, 30);
        EXPECT_EQ(dailyRunLines(game), 0);
    });
    EXPECT_EQ(ranking(service.process, kDay1)["ranking"].size(), 0u);
}

TEST(DailyChallenge, TheRankingShowsTenRunsAtATimeAndThePlayersOwnRowStandsOut) {
    programrun::TempDir dir;
    Service service(dir, {"--test-clock", std::to_string(kLateOnDay1 - 3600)});
    ASSERT_NE(service.process.port, 0) << service.process.log();
    ASSERT_EQ(service.process.verb({"feature", service.upload(oneBall(5, 1))}).status, 0);
    // Twelve players' runs, each lifted a little later than the one before.
    httplib::Client client("127.0.0.1", service.process.port);
    for (int i = 0; i < 12; ++i) {
        httplib::Result made =
            client.Post("/v1/players", "{\"name\":\"P" + std::to_string(i) + "\"}", "application/json");
        ASSERT_TRUE(made && made->status == 201);
        Json::Value player;
        Json::Reader().parse(made->body, player);
        httplib::Result run = client.Post(
            "/v1/daily/2027-03-14/runs", {{"Authorization", "Bearer " + player["token"].asString()}},
            "{\"drop\":{\"size\":2,\"x\":320,\"at\":" + std::to_string(0.8 + 0.02 * i) + "}}", "application/json");
        ASSERT_TRUE(run && run->status == 201) << (run ? run->body : "");
        Json::Value placed;
        Json::Reader().parse(run->body, placed);
        ASSERT_TRUE(placed["place"].isInt()) << run->body;  // each clears
    }

    onFreshSave(service.process.base(), [&](TestGame& game, RecordingHost&) {
        auto page = openDaily(game);
        ASSERT_TRUE(page && page->today());
        ASSERT_EQ(page->shownRows().size(), 10u);
        EXPECT_EQ(page->shownRows().front().rfind("1 P0 ", 0), 0u) << page->shownRows().front();
        ASSERT_TRUE(page->nextButton()->isVisible());
        page->nextRows();
        ASSERT_EQ(page->shownRows().size(), 2u);
        EXPECT_EQ(page->shownRows().back().rfind("12 P11 ", 0), 0u) << page->shownRows().back();
        EXPECT_FALSE(page->nextButton()->isVisible());
        page->previousRows();
        EXPECT_EQ(page->shownRows().size(), 10u);
        // This save's clear, sooner than all: first, and in the game's green.
        ASSERT_TRUE(playDaily(game, *page, 320, 1));
        ASSERT_TRUE(stepUntil(game, [&] { return game.logged("the daily run of 2027-03-14 is ranked 1, at frame"); }))
            << game.logLines.back();
        page = openDaily(game);
        ASSERT_TRUE(page);
        EXPECT_EQ(page->shownRows().front().rfind("1 " + text("DAILY_NO_NAME"), 0), 0u)
            << page->shownRows().front() << " / " << page->placeText();
        EXPECT_EQ(page->rowColour(0), field::kTextGreen);
        EXPECT_NE(page->rowColour(1), field::kTextGreen);
    });
}

TEST(DailyChallenge, TheServersTestClockIsWholeSecondsGivenOnTheCommandLineOnly) {
    programrun::TempDir dir;
    std::ofstream(dir / "deployed.conf") << "listen 127.0.0.1:0\ntest-clock 1805068200\n";
    const struct {
        std::vector<std::string> args;
        const char* says;
    } cases[] = {
        {{"serve", "--test-clock", "soon"}, "--test-clock is a whole number of seconds since 1970"},
        {{"serve", "--test-clock", "-5"}, "--test-clock is a whole number of seconds since 1970"},
        {{"serve", "--test-clock", "12345678901"}, "--test-clock is a whole number of seconds since 1970"},
        {{"serve", "--config", dir / "deployed.conf"}, "--test-clock is for tests, given on the command line only"},
    };
    for (const auto& c : cases) {
        const programrun::RunResult run = programrun::run(pomuServer(), c.args, dir);
        EXPECT_EQ(run.status, 2) << c.says;
        EXPECT_NE(run.err.find(c.says), std::string::npos) << run.err;
    }
}

}  // namespace
