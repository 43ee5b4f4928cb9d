// Attempts played on the game screen are kept in the play history, and each
// one watched again (from the HISTORY page's entry, or from its replay link
// on a fresh save) ends as it ended when it was played: the same end in the
// same frame.

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <map>

#include "engine/event/Events.h"
#include "navigation/Navigation.h"
#include "overlays/TarviAlert.h"
#include "screens/game/GameLayer.h"
#include "screens/game/ResultLayer.h"
#include "services/DataManager.h"
#include "services/PlayHistory.h"
#include "services/PlayerStages.h"
#include "startup/AppDelegate.h"
#include "support/OnlineTest.h"
#include "support/TestGame.h"
#include "text/HandOver.h"
#include "text/Utility.h"

namespace {

std::shared_ptr<GameLayer> runningGame(TestGame& game) {
    return GameLayer::fromScene(game.director().runningSceneRef());
}

/// Steps until `done` holds (at most two minutes of frames); false if it never does.
bool stepUntil(TestGame& game, const std::function<bool()>& done) {
    for (int i = 0; i < 60 * 120 && !done(); ++i) game.frames(1);
    return done();
}

void touch(TestGame& game, engine::TouchPhase phase, float fieldX) {
    const engine::Vec2 at(GameLayer::windowX(fieldX), game.director().winSize().height / 2);
    game.director().eventDispatcher().dispatchTouch(phase, 1, at);
}

/// One attempt as a player makes it: the size, then the finger down in the
/// first frame from `liftFrame` − 1 after the choice that takes a drop
/// (coming from 40 units to the left when `slide`), lifted at `x` in the next
/// frame; or no drop at all (`liftFrame` 0, or an attempt lost before).
void playAttempt(TestGame& game, int sizeTag, float x, int liftFrame, bool slide = false) {
    auto layer = runningGame(game);
    ASSERT_TRUE(layer);
    // As a player can: once no overlay shows (a download's loading overlay stays a while).
    ASSERT_TRUE(stepUntil(game, [&] {
        return !TarviAlert::isVisibleAlert() && layer->sizeButton(sizeTag) && layer->sizeButton(sizeTag)->isEnabled();
    }));
    const int before = layer->attemptsFinished();
    layer->sizeButton(sizeTag)->activate();
    if (liftFrame > 0) {
        const uint64_t chosen = game.director().frameCount();
        stepUntil(game, [&] {
            return layer->attemptsFinished() > before ||
                   (game.director().frameCount() - chosen + 1 >= uint64_t(liftFrame) && layer->acceptsTouches());
        });
        if (layer->attemptsFinished() > before) return;  // lost before the finger came down
        touch(game, engine::TouchPhase::Began, slide ? x - 40 : x);
        if (slide) touch(game, engine::TouchPhase::Moved, x);
        game.frames(1);
        touch(game, engine::TouchPhase::Ended, x);
    }
    ASSERT_TRUE(stepUntil(game, [&] { return layer->attemptsFinished() > before; }));
}

/// Watches `entry` again and returns the trial's screen once its attempt has ended.
std::shared_ptr<GameLayer> watch(TestGame& game, const HistoryEntry& entry) {
    std::string failure;
    const std::shared_ptr<GameLayer> before = runningGame(game);
    Navigation::watchAgain(entry, [] {}, [&](const std::string& key) { failure = key; });
    std::shared_ptr<GameLayer> replay;
    const bool ended = stepUntil(game, [&] {
        replay = runningGame(game);
        return !failure.empty() || (replay && replay != before && replay->isTrial() && replay->attemptsFinished() > 0);
    });
    EXPECT_TRUE(ended && failure.empty()) << "stage " << entry.stageName() << ": " << failure;
    return replay;
}

}  // namespace

TEST(WatchAgain, TwentyAttemptsOnThreeStagesEachEndOnTheSameFrameAgain) {
    runGame([](TestGame& game) {
        // Stage 5 (few balls), 12 (walls) and 41 (crowded); sizes, places and
        // lift times spread so that some clear and some are lost.
        struct Play {
            int size;
            float x;
            int liftFrame;
            bool slide;
        };
        // The first of each stage is its stored clearing drop.
        const std::map<int, std::vector<Play>> plays = {
            {5, {{2, 496, 264, false}, {1, 200, 90, true}, {2, 450, 75, false}, {1, 100.25f, 150, true},
                 {2, 320, 200, false}, {0, 560, 40, false}, {1, 330, 0, false}}},
            {12, {{2, 296, 6, false}, {1, 150, 100, true}, {0, 500, 130, false}, {2, 320.5f, 180, false},
                  {1, 420, 55, true}, {0, 250, 240, false}, {2, 600, 90, false}}},
            {41, {{2, 376, 120, false}, {2, 280, 120, true}, {0, 380, 100, false}, {1, 222.75f, 160, false},
                  {2, 350, 65, true}, {0, 60, 200, false}}},
        };
        for (const auto& [stage, attempts] : plays) {
            game.director().replaceScene(Navigation::createGameScene(stage));
            game.frames(1);
            for (const Play& play : attempts) {
                ASSERT_NO_FATAL_FAILURE(playAttempt(game, play.size, play.x, play.liftFrame, play.slide))
                    << "stage " << stage << " x " << play.x;
                // Retry as the player does: on the result, once it shows.
                auto layer = runningGame(game);
                ASSERT_TRUE(stepUntil(game, [&] { return layer->resultLayer()->isVisible(); }));
                layer->retry();
            }
            Navigation::toMenu();
            game.frames(2);
        }
        const std::vector<HistoryEntry> entries = PlayHistory::entries();
        ASSERT_EQ(entries.size(), 20u);
        int cleared = 0, dropless = 0;
        for (const HistoryEntry& entry : entries) {
            cleared += entry.end == AttemptEnd::Cleared;
            dropless += !entry.x;
            auto replay = watch(game, entry);
            ASSERT_TRUE(replay);
            EXPECT_EQ(replay->lastEnd(), entry.end) << "stage " << entry.stage << " x " << entry.x.value_or(-1);
            EXPECT_EQ(replay->attempt()->endFrame(), entry.endFrame) << "stage " << entry.stage;
        }
        EXPECT_GE(cleared, 3);
        EXPECT_LT(cleared, 20);
        EXPECT_GE(dropless, 1);
        // Watching again is no attempt of the player's: the history is as it was.
        EXPECT_EQ(PlayHistory::entries(), entries);
    });
}

TEST(WatchAgain, AReplayLinkOnAFreshSavePlaysTheSameAttempt) {
    HistoryEntry played;
    runGame([&](TestGame& game) {
        game.director().runWithScene(Navigation::createGameScene(12));
        ASSERT_NO_FATAL_FAILURE(playAttempt(game, 2, 296, 6));
        played = PlayHistory::entries().at(0);
    });
    // Another game with nothing saved: the link alone carries the attempt.
    runGame([&](TestGame& game) {
        AppDelegate app;
        app.setFirstSceneFactory([] { return Navigation::createGameScene(5); });
        ASSERT_TRUE(app.applicationDidFinishLaunching());
        game.frames(1);
        const std::string link = replayLinkText(played.replay());
        ASSERT_EQ(handOverLinkProblem(link), "") << link;
        EXPECT_LT(link.size(), 80u);
        AppDelegate::handOver(*handOverTextOfLink(link));
        std::shared_ptr<GameLayer> replay;
        ASSERT_TRUE(stepUntil(game, [&] {
            replay = runningGame(game);
            return replay && replay->isTrial() && replay->attemptsFinished() > 0;
        }));
        EXPECT_EQ(replay->stageNumber(), 12);
        EXPECT_EQ(replay->lastEnd(), played.end);
        EXPECT_EQ(replay->attempt()->endFrame(), played.endFrame);
        EXPECT_TRUE(PlayHistory::entries().empty());
        EXPECT_TRUE(DataManager::getInstance()->getStageData().empty());
    });
}

TEST(WatchAgain, AStageChangedSinceSaysSoBeforeItPlays) {
    runGame([](TestGame& game) {
        game.director().runWithScene(Navigation::createGameScene(5));
        ASSERT_NO_FATAL_FAILURE(playAttempt(game, 1, 320, 80));
        HistoryEntry entry = PlayHistory::entries().at(0);
        entry.stageHash = std::string(16, '0');  // the stage's file as it was then
        Navigation::watchAgain(entry, [] {}, nullptr);
        ASSERT_TRUE(stepUntil(game, [] {
            return TarviAlert::getInstance()->messageLabel()->string() == Utility::getLocalizedString("REPLAY_CHANGED");
        }));
        EXPECT_FALSE(runningGame(game)->isTrial());  // nothing plays before the player has read it
        TarviAlert::getInstance()->closeButton()->activate();
        std::shared_ptr<GameLayer> replay;
        ASSERT_TRUE(stepUntil(game, [&] {
            replay = runningGame(game);
            return replay && replay->isTrial() && replay->attemptsFinished() > 0;
        }));
        EXPECT_EQ(replay->attempt()->endFrame(), entry.endFrame);
    });
}

TEST(WatchAgain, APausedAttemptPausesWhereItDidAndEndsOnTheSameFrame) {
    runGame([](TestGame& game) {
        game.director().replaceScene(Navigation::createGameScene(12));
        game.frames(1);
        auto layer = runningGame(game);
        auto pauseFor = [&](int frames) {
            layer->stopButton()->activate();
            game.frames(frames);
            std::dynamic_pointer_cast<engine::MenuItem>(layer->pauseMenu()->childByTag(GameLayer::kResumeTag))->activate();
        };
        ASSERT_TRUE(stepUntil(game, [&] { return layer->sizeButton(2) && layer->sizeButton(2)->isEnabled(); }));
        layer->sizeButton(2)->activate();
        ASSERT_TRUE(stepUntil(game, [&] { return layer->acceptsTouches(); }));
        pauseFor(25);  // with the ball in hand
        touch(game, engine::TouchPhase::Began, 296);
        game.frames(1);
        touch(game, engine::TouchPhase::Ended, 296);
        game.frames(30);
        pauseFor(40);  // with the balls falling
        ASSERT_TRUE(stepUntil(game, [&] { return layer->attemptsFinished() > 0; }));
        const HistoryEntry played = PlayHistory::entries().at(0);
        ASSERT_EQ(played.pauses.size(), 2u);
        // From the history, and from its link, whose pauses ride along.
        const std::optional<ReplayLink> link = readReplayHandOver(*handOverTextOfLink(replayLinkText(played.replay())));
        ASSERT_TRUE(link);
        for (const HistoryEntry& entry : {played, HistoryEntry::ofReplay(*link)}) {
            auto replay = watch(game, entry);
            ASSERT_TRUE(replay);
            EXPECT_EQ(replay->attempt()->endFrame(), played.endFrame);
            EXPECT_EQ(replay->lastEnd(), played.end);
            EXPECT_EQ(replay->attempt()->pauses(), played.pauses);
        }
    });
}

TEST(WatchAgain, AdditionalAndPlayersStagesPlayAgainFromTheirDocuments) {
    runGame([](TestGame& game) {
        // Additional stage 3 from the game server (the bundled stages by default).
        game.director().replaceScene(Navigation::createGameScene(53));
        ASSERT_TRUE(answerRequests(game));
        ASSERT_NO_FATAL_FAILURE(playAttempt(game, 2, 320, 60));
        // A player's stage kept on the device.
        const std::string id = "AB12CD34", document = R"({"balls":[{"px":"4","py":"3"},{"px":"6","py":"2"}]})";
        ASSERT_TRUE(PlayerStages::keepDocument(id, document));
        Navigation::toPlayerStage(id, document);
        game.frames(1);
        ASSERT_NO_FATAL_FAILURE(playAttempt(game, 1, 300, 40));
        const std::vector<HistoryEntry> entries = PlayHistory::entries();
        ASSERT_EQ(entries.size(), 2u);
        EXPECT_EQ(entries[0].stage, 53);
        EXPECT_EQ(entries[1].playerStage, id);
        for (const HistoryEntry& entry : entries) {
            const std::shared_ptr<GameLayer> before = runningGame(game);
            Navigation::watchAgain(entry, [] {}, nullptr);
            ASSERT_TRUE(answerRequests(game));
            std::shared_ptr<GameLayer> replay;
            ASSERT_TRUE(stepUntil(game, [&] {
                replay = runningGame(game);
                return replay && replay != before && replay->isTrial() && replay->attemptsFinished() > 0;
            })) << entry.stageName();
            EXPECT_EQ(replay->attempt()->endFrame(), entry.endFrame) << entry.stageName();
            EXPECT_EQ(replay->lastEnd(), entry.end) << entry.stageName();
            EXPECT_EQ(replay->stageLabel()->string(), entry.playerStage.empty() ? "STAGE 53" : id);
        }
    });
}

TEST(WatchAgain, TutorialStagesPlayAgainOnTheTutorialLayer) {
    runGame([](TestGame& game) {
        for (int stage : {2, 3, 4}) {
            game.director().replaceScene(Navigation::createGameScene(stage));
            game.frames(1);
            ASSERT_NO_FATAL_FAILURE(playAttempt(game, 2, 300, 30)) << "stage " << stage;
            game.frames(60);
        }
        const std::vector<HistoryEntry> entries = PlayHistory::entries();
        ASSERT_EQ(entries.size(), 3u);
        for (const HistoryEntry& entry : entries) {
            auto replay = watch(game, entry);
            ASSERT_TRUE(replay);
            EXPECT_TRUE(replay->isGameTutorial()) << entry.stage;
            EXPECT_EQ(replay->attempt()->endFrame(), entry.endFrame) << entry.stage;
            EXPECT_EQ(replay->lastEnd(), entry.end) << entry.stage;
        }
    });
}
