// The energy gauge: its first showing, the countdown, the point arithmetic,
// the share bonus and moving between scenes.

#include <gtest/gtest.h>

#include "engine/io/PropertyList.h"
#include "services/DataManager.h"
#include "services/DataSprite.h"
#include "services/Trace.h"
#include "support/TestGame.h"

namespace {

// Uses the full gauge as its fallback, so a game that has stored no points reads 100.
int point() { return DataManager::getInstance()->getIntData("point", 100); }

// Shows the gauge on a new running scene, the way a screen does.
engine::ScenePtr showGauge(TestGame& game) {
    engine::ScenePtr scene = engine::Scene::create();
    // The director needs runWithScene() for its first scene and replaceScene() afterwards, so this
    // helper can be called several times in one game.
    if (!game.director().runningScene()) {
        game.director().runWithScene(scene);
    } else {
        game.director().replaceScene(scene);
    }
    // The gauge is one shared object: a second call moves the same one into the new scene, with
    // init() called again before it is added.
    auto gauge = DataSprite::getInstance();
    gauge->init();
    scene->addChild(gauge, 999999);
    game.frames(1);
    return scene;
}

// Runs frames until the countdown moves once.
void waitForTick(TestGame& game) {
    const int before = DataSprite::getInstance()->secondsLeft();
    // The limit of 120 frames keeps a stopped countdown from hanging the test; the caller's own
    // check then fails. Comparing for any difference also catches the step from 1 back to 30.
    for (int frame = 0; frame < 120 && DataSprite::getInstance()->secondsLeft() == before; ++frame) {
        game.frames(1);
    }
}

}  // namespace

TEST(DataSprite, FreshInstallShowsAFullGaugeWithoutCountdown) {
    runGame([](TestGame& game) {
        auto gauge = DataSprite::getInstance();
        // The first init() answers false and a repeated one true, so the result tells a first
        // showing from a later one.
        EXPECT_FALSE(gauge->init());
        EXPECT_EQ(gauge->pointsLabel()->string(), "100pt");
        EXPECT_FALSE(gauge->countdownLabel()->isVisible());
        EXPECT_EQ(DataManager::getInstance()->getIntData("time", 0), game.clock().wallSecondsWhole());
        // 80 units below the top edge of the 1136-unit field, centred.
        EXPECT_EQ(gauge->position(), engine::Vec2(320, 1136 - 80));
        EXPECT_TRUE(gauge->init());
    });
}

TEST(DataSprite, CountdownGrantsAPointOnEveryThirtiethTick) {
    runGame([](TestGame& game) {
        // The first showing turns 98 into 99, one point below the cap, so that the next granted
        // point fills the gauge.
        DataManager::getInstance()->setIntData("point", 98);
        showGauge(game);  // the first showing adds one point
        auto gauge = DataSprite::getInstance();
        EXPECT_EQ(point(), 99);
        EXPECT_TRUE(gauge->countdownLabel()->isVisible());
        for (int tick = 1; tick <= 29; ++tick) waitForTick(game);
        // The countdown starts at 30, so 29 ticks bring it to 1 without a point. The thirtieth
        // grants the point and sets it back to 30, and the label hides because the gauge is now
        // full.
        EXPECT_EQ(gauge->countdownLabel()->string(), "1");
        EXPECT_EQ(point(), 99);

        waitForTick(game);
        EXPECT_EQ(point(), 100);
        EXPECT_EQ(gauge->pointsLabel()->string(), "100pt");
        EXPECT_EQ(gauge->countdownLabel()->string(), "30");
        EXPECT_FALSE(gauge->countdownLabel()->isVisible());

        // At the cap the timer runs on and re-stamps "time".
        for (int tick = 1; tick <= 30; ++tick) waitForTick(game);
        EXPECT_EQ(point(), 100);
        EXPECT_EQ(DataManager::getInstance()->getIntData("time", 0), game.clock().wallSecondsWhole());
    });
}

TEST(DataSprite, MovingToAnotherSceneKeepsTheCountdownAndOneTimer) {
    runGame([](TestGame& game) {
        DataManager::getInstance()->setIntData("point", 50);
        showGauge(game);
        for (int tick = 0; tick < 5; ++tick) waitForTick(game);
        EXPECT_EQ(DataSprite::getInstance()->secondsLeft(), 25);

        // The second showing must neither set the countdown back to 30 nor add another point.
        showGauge(game);
        game.frames(1);
        EXPECT_EQ(DataSprite::getInstance()->secondsLeft(), 25);
        game.seconds(10);
        // Ten seconds take 25 down to about 15, while two timers would have reached about 5. The
        // tolerance of 1 allows for a tick falling just before or after the end of the wait.
        EXPECT_NEAR(DataSprite::getInstance()->secondsLeft(), 15, 1);  // one timer, not two
        // The starting 50 plus the one point of the first showing; the second showing added none.
        EXPECT_EQ(point(), 51);
    });
}

TEST(DataSprite, ChangePointDataClampsStoresAndAnimatesTheGauge) {
    struct Case {
        int before, delta, after;
    };
    // 3 - 4 stops at 0 and 50 + 5 style sums stop at 100. The last row adds the largest int to
    // 100, a sum that does not fit an int, so the limit must hold without the addition wrapping
    // round.
    const Case cases[] = {{3, -4, 0}, {50, -2, 48}, {98, 5, 100}, {100, 2147483647, 100}};
    for (const Case& c : cases) {
        runGame([&](TestGame& game) {
            DataManager::getInstance()->setIntData("point", c.before - 1);
            showGauge(game);  // adds the first showing's point
            auto gauge = DataSprite::getInstance();
            std::vector<int> traced;
            // The sink is set after the gauge is shown, so the point of the first showing is not
            // collected. It refers to the local vector and therefore has to be taken off again
            // before that goes out of scope.
            trace::setSink([&](const Json::Value& e) {
                if (e["event"] == "points") traced.push_back(e["value"].asInt());
            });
            // Moves the wall clock on, so that the "time" stamp checked below can only come from
            // changePointData() and not from the showing.
            game.clock().shiftWall(7);
            gauge->changePointData(c.delta);
            trace::setSink(nullptr);

            EXPECT_EQ(point(), c.after);
            EXPECT_EQ(gauge->pointsLabel()->string(), std::to_string(c.after) + "pt");
            EXPECT_EQ(gauge->countdownLabel()->isVisible(), c.after < 100);
            EXPECT_EQ(DataManager::getInstance()->getIntData("time", 0), game.clock().wallSecondsWhole());
            // An event is traced only when the points really change: the row that stays at 100
            // expects none, though its time stamp is still renewed.
            EXPECT_EQ(traced, c.after == c.before ? std::vector<int>{} : std::vector<int>{c.after});
            // Store and label change at once, but the bar moves by an animation, which has to
            // finish before its scale is read; 48 points end at 0.48.
            game.seconds(0.6);
            EXPECT_FLOAT_EQ(gauge->gauge()->scaleX(), c.after / 100.0f);
            EXPECT_FLOAT_EQ(gauge->gauge()->scaleY(), 1);
        });
    }
}

TEST(DataSprite, ShareBonusIsGrantedOnceAndOnlyABigOneStampsShareTime) {
    struct Case {
        int points, bonus, after;
        bool stamped;
    };
    // A bonus above 80 stamps shareTime. Bonuses of 80 and 81 both fill the gauge from 30, yet
    // only 81 stamps, so the size of the bonus decides and not the full gauge.
    const Case cases[] = {{30, 100, 100, true}, {30, 25, 55, false}, {30, 81, 100, true}, {30, 80, 100, false}};
    for (const Case& c : cases) {
        runGame([&](TestGame& game) {
            DataManager* data = DataManager::getInstance();
            data->setIntData("point", c.points - 1);
            showGauge(game);
            data->setIntData("tmpInsentive", c.bonus);
            // Taking the bonus returns it and stores 0 in its place, but leaves the points alone;
            // they change only when the amount is passed to giveShareInsentive().
            const int taken = DataSprite::getInstance()->takeShareInsentive();
            EXPECT_EQ(taken, c.bonus);
            EXPECT_EQ(data->getIntData("tmpInsentive", 100), 0) << "a second share brings nothing";
            EXPECT_EQ(point(), c.points);
            DataSprite::getInstance()->giveShareInsentive(taken);
            EXPECT_EQ(point(), c.after);
            EXPECT_EQ(data->getIntData("shareTime", 0), c.stamped ? game.clock().wallSecondsWhole() : 0)
                << "bonus " << c.bonus;
        });
    }
}

TEST(DataSprite, TimeStampsPast2038AreStoredAndReadWhole) {
    runGame([](TestGame& game) {
        DataManager* data = DataManager::getInstance();
        // A file written before 2038 holds the stamps as small integers: they read the same.
        data->setIntData("shareTime", 1'700'000'000);
        // Written as an int and read back as a 64-bit value, so both kinds of access have to agree
        // on one stored form.
        EXPECT_EQ(data->getInt64Data("shareTime", 0), 1'700'000'000);

        // The stamp is larger than 2147483647, the most a 32-bit int can hold, so a narrowing
        // anywhere on its way would change it.
        game.clock().setWall(4'102'444'800.0);  // 2100-01-01
        data->setIntData("point", 29);
        showGauge(game);
        data->setIntData("tmpInsentive", 100);
        // The showing above stamps "time"; a bonus of 100 lies above 80 and so stamps "shareTime"
        // too.
        DataSprite::getInstance()->giveShareInsentive(DataSprite::getInstance()->takeShareInsentive());
        // Each stamp is checked in three places: through DataManager, in the save file and in the
        // settings.
        for (const char* key : {"time", "shareTime"}) {
            EXPECT_EQ(data->getInt64Data(key, 0), 4'102'444'800LL) << key;
            EXPECT_EQ(engine::readValueMapFile(DataManager::saveFilePath()).at(key), engine::Value(4'102'444'800LL))
                << key;
            engine::UserDefaults::reset();  // the stored settings' copy, read from the disk
            EXPECT_EQ(engine::UserDefaults::instance().getInt64(key, 0), 4'102'444'800LL) << key;
        }
    });
}
