// Start-up, background and foreground, the energy catch-up and the
// cleared-stage hand-over from another thread.

#include <gtest/gtest.h>

#include <atomic>
#include <thread>

#include "engine/audio/Audio.h"
#include "services/DataManager.h"
#include "services/DataSprite.h"
#include "startup/AppDelegate.h"
#include "support/TestGame.h"

namespace {

// The stored energy, or 100 when none has been stored.
int point() { return DataManager::getInstance()->getIntData("point", 100); }

// An app whose first scene is an empty one, started without running the loop.
struct StartedApp {
    AppDelegate app;
    engine::ScenePtr first = engine::Scene::create();
    StartedApp() {
        app.setFirstSceneFactory([this] { return first; });
        EXPECT_TRUE(app.applicationDidFinishLaunching());
    }
};

}  // namespace

TEST(AppDelegate, StartUpSetsTheDesignSizeFromTheFrame) {
    struct Case {
        engine::Size frame;
        float height;
    };
    // The width is always 640 and the height follows the frame's proportions: 640 * 640 / 480 =
    // 853.33 and 1600 * 640 / 720 = 1422.22.
    const Case cases[] = {{{480, 640}, 853.3333f}, {{640, 1136}, 1136}, {{720, 1600}, 1422.2222f}};
    for (const Case& c : cases) {
        TestGameOptions options;
        options.frame = c.frame;
        runGame([&](TestGame& game) {
            // Set beforehand so that reading false afterwards proves start-up cleared it, with the
            // default of true ruling out a missing value.
            engine::UserDefaults::instance().setBool("isShowSplash", true);
            StartedApp started;
            EXPECT_FLOAT_EQ(game.director().winSize().width, 640);
            EXPECT_FLOAT_EQ(game.director().winSize().height, c.height);
            EXPECT_DOUBLE_EQ(game.director().animationInterval(), 1.0 / 60.0);
            EXPECT_FLOAT_EQ(engine::audio().musicVolume(), 0.5f);
            EXPECT_FALSE(engine::UserDefaults::instance().getBool("isShowSplash", true));
            game.frames(1);
            EXPECT_EQ(game.director().runningScene(), started.first.get());
            // The catch-up ran: "time" is stamped on the first launch.
            EXPECT_EQ(DataManager::getInstance()->getIntData("time", 0), game.clock().wallSecondsWhole());
        }, options);
    }
}

TEST(AppDelegate, CalcPointCreditsWholeIntervalsWithinZeroToHundred) {
    struct Case {
        int points;
        double away;  // seconds since "time"; negative: the clock was set back
        int expected;
    };
    // One point per whole 30 s, in either direction: 95 s gives 3, 29 s gives none, and 60 s
    // backwards takes 2. The last three cases hit the limits: 99 + 100 and a stored 150 both end
    // at 100, and 1 - 20 ends at 0.
    const Case cases[] = {
        {50, 95, 53}, {50, 29, 50}, {50, -60, 48}, {99, 3000, 100}, {150, 0, 100}, {1, -600, 0},
    };
    for (const Case& c : cases) {
        runGame([&](TestGame& game) {
            DataManager* data = DataManager::getInstance();
            data->setIntData("point", c.points);
            // Stamped before the clock is shifted, so the time away is exactly the case's value.
            data->setIntData("time", static_cast<int>(game.clock().wallSecondsWhole()));
            game.clock().shiftWall(c.away);
            AppDelegate::calcPoint();
            EXPECT_EQ(point(), c.expected) << c.points << " points, " << c.away << " s";
            // The stamp moves to now even when seconds are left over, so the 5 s beyond three
            // intervals in the 95 s case are not carried forward.
            EXPECT_EQ(data->getIntData("time", 0), game.clock().wallSecondsWhole());
        });
    }
}

TEST(AppDelegate, ForegroundCreditsEnergyAndKeepsASwitchedOffSoundSilent) {
    runGame([](TestGame& game) {
        engine::UserDefaults::instance().setBool("isPlaySound", false);
        StartedApp started;
        DataManager::getInstance()->setIntData("point", 50);

        started.app.applicationDidEnterBackground();
        EXPECT_FALSE(game.director().isAnimating());
        game.clock().shiftWall(20);
        started.app.applicationWillEnterForeground();
        EXPECT_TRUE(game.director().isAnimating());
        EXPECT_EQ(point(), 50);  // under 30 s: nothing credited, but "time" moved to now
        // Together the two waits make 40 s, but each is counted from the previous foreground, so
        // neither reaches a whole interval.
        game.clock().shiftWall(20);
        started.app.applicationWillEnterForeground();
        EXPECT_EQ(point(), 50);
        game.clock().shiftWall(95);
        started.app.applicationDidEnterBackground();
        started.app.applicationWillEnterForeground();
        EXPECT_EQ(point(), 53);
        EXPECT_FALSE(engine::audio().isMusicPlaying());
    });
}

TEST(AppDelegate, TheGaugeOnScreenShowsThePointsCaughtUpInTheBackground) {
    runGame([](TestGame& game) {
        DataManager::getInstance()->setIntData("point", 40);
        StartedApp started;
        auto gauge = DataSprite::getInstance();
        gauge->init();
        started.first->addChild(gauge, 999999);
        game.frames(1);
        ASSERT_EQ(gauge->pointsLabel()->string(), "41pt");

        started.app.applicationDidEnterBackground();
        game.clock().shiftWall(300);
        started.app.applicationWillEnterForeground();
        // The gauge already showed 41 before the app left, and 300 s adds 300 / 30 = 10.
        EXPECT_EQ(point(), 51);
        EXPECT_EQ(gauge->pointsLabel()->string(), "51pt");  // at once, not at the gauge's next point
        // The label is checked at once but the bar only after 0.6 s of frames. Its scale is the
        // points out of 100, so 51 gives 0.51.
        game.seconds(0.6);
        EXPECT_FLOAT_EQ(gauge->gauge()->scaleX(), 0.51f);

        // 3000 s is worth 100 points, which the limit cuts to a full gauge; the countdown to the
        // next point is then hidden.
        game.clock().shiftWall(3000);
        started.app.applicationWillEnterForeground();
        EXPECT_EQ(gauge->pointsLabel()->string(), "100pt");
        EXPECT_FALSE(gauge->countdownLabel()->isVisible());
    });
}

TEST(AppDelegate, HandOverBeforeStartUpIsRecordedAtTheFirstFrame) {
    runGame([](TestGame& game) {
        // Called before any AppDelegate exists, so the text has to wait until an app runs.
        // Launching alone must not record it; the first frame does, splitting it at the plus signs
        // into integers.
        AppDelegate::handOver("3+4+12");
        StartedApp started;
        EXPECT_TRUE(DataManager::getInstance()->getStageData().empty());
        game.frames(1);
        EXPECT_EQ(DataManager::getInstance()->getStageData(),
                  (engine::ValueVector{engine::Value(3), engine::Value(4), engine::Value(12)}));
    });
}

TEST(AppDelegate, HandOverFromAnotherThreadLosesNoWriteOfTheMainThread) {
    runGame([](TestGame& game) {
        StartedApp started;
        const int handOvers = 40;
        std::atomic<bool> done{false};
        std::thread host([&] {
            // Each hand-over carries two numbers, from 1 to 40 and from 101 to 140. The ranges do
            // not overlap, so 80 distinct stages are expected.
            for (int stage = 1; stage <= handOvers; ++stage) {
                AppDelegate::handOver(std::to_string(stage) + "+" + std::to_string(stage + 100));
            }
            done = true;
        });
        int frame = 0;
        // Runs until the other thread has finished and for at least 60 frames, so the main thread
        // keeps writing while hand-overs arrive.
        while (!done || frame < 60) {
            DataManager::getInstance()->setIntData("maxStage", 50 + frame);
            game.frames(1);
            ++frame;
        }
        host.join();
        // A hand-over may arrive after the loop's last frame has taken its share, so one more
        // frame records what is still waiting.
        game.frames(1);

        // The counter is raised after each write, so the last value written is one lower: after 60
        // frames it is 50 + 59 = 109.
        EXPECT_EQ(DataManager::getInstance()->getIntData("maxStage", 50), 50 + frame - 1);
        EXPECT_EQ(DataManager::getInstance()->getStageData().size(), 2u * handOvers);
        engine::ValueVector stages = DataManager::getInstance()->getStageData();
        for (int stage = 1; stage <= handOvers; ++stage) {
            EXPECT_NE(std::find(stages.begin(), stages.end(), engine::Value(stage)), stages.end()) << stage;
        }
    });
}
