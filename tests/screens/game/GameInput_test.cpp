// The ball-size choice (prices, disabled sizes, share offer and banner), aim
// and drop, pause and resume, and the try bar.

#include "engine/base/Clock.h"
#include "engine/platform/Platform.h"
#include "engine/scene/Director.h"
#include "engine/scene/Menu.h"
#include "screens/game/GameFixture.h"
#include "screens/game/ResultLayer.h"
#include "services/DataManager.h"

namespace {

using Input = GameTest;

// Drives the game screen through its buttons and touches: paying for a ball size, aiming,
// dropping, pausing and restarting. The usual path is to open a level with hand-picked balls,
// choose a size through game(), step frames until touches are accepted, then drop. Points and the
// time of the last share live in DataManager, outside the screen, so the tests that change them
// empty the choice layer and call gameStart(0) to get a choice built from the new values. Expected
// times are counted in frames, 60 to the second.
int points() { return DataManager::getInstance()->getIntData("point", 100); }

// The price is the tag plus 2, cleared stage or not. The bonus is 25 on an uncleared stage and
// drops to the price just paid on a cleared one: tag 1 costs 3 and then sets 3.
TEST_F(Input, ChoosingASizePaysItsPriceAndSetsTheShareBonus) {
    struct Case {
        int tag;
        int price;
        float diameter;
        bool stageCleared;
        int bonus;
    } cases[] = {
        {0, 2, 40, false, 25}, {1, 3, 60, false, 25}, {2, 4, 80, false, 25},
        {0, 2, 40, true, 2},   {1, 3, 60, true, 3},   {2, 4, 80, true, 4},
    };
    for (const Case& c : cases) {
        openLevel(9, {{5, 0, 0, 0, 5}});
        // Recorded after the level opens but before the size is chosen, so the bonus has to follow
        // the record as it stands at the choice.
        if (c.stageCleared) DataManager::getInstance()->setStageData(9);
        int before = points();
        ASSERT_TRUE(game().chooseSize(c.tag));
        auto layer = game().layer();
        EXPECT_EQ(points(), before - c.price) << "tag " << c.tag;
        EXPECT_EQ(DataManager::getInstance()->getIntData("tmpInsentive", 0), c.bonus) << "tag " << c.tag;
        EXPECT_NE(layer->shareLabel()->string().find(std::to_string(c.bonus)), std::string::npos);
        BallSprite* held = layer->heldBall();
        EXPECT_EQ(held->type(), BallType::Player);
        // contentSize ignores the scale, so the diameter on the field is the width times scaleX.
        EXPECT_NEAR(held->contentSize().width * held->scaleX(), c.diameter, 0.01) << "tag " << c.tag;
    }
}

// A size is on when the points cover its price, equality included: 4 points keep all three on, 3
// turn off tag 2 (price 4), 1 turns off every size.
TEST_F(Input, SizesBeyondThePointsAreDisabled) {
    struct Case {
        int points;
        bool enabled[3];
    } cases[] = {{100, {true, true, true}}, {4, {true, true, true}}, {3, {true, true, false}},
                 {2, {true, false, false}}, {1, {false, false, false}}};
    for (const Case& c : cases) {
        openLevel(9, {{5, 0, 0, 0, 5}});
        DataManager::getInstance()->setIntData("point", c.points);
        auto layer = game().layer();
        layer->selectLayer()->removeAllChildren();
        layer->gameStart(0);
        for (int tag = 0; tag < 3; ++tag)
            EXPECT_EQ(layer->sizeButton(tag)->isEnabled(), c.enabled[tag]) << c.points << " points, tag " << tag;
        EXPECT_EQ(game().chooseSize(2), c.enabled[2]);
    }
}

// The offer needs fewer than 4 points, the price of the largest size, and more than 10800 s since
// the last share. At exactly 10800 s the banner still shows, one second later the offer does; from
// 4 points up there is neither.
TEST_F(Input, ShareOfferOrBannerWhenShortOfPoints) {
    struct Case {
        int points;
        int64_t secondsSinceShare;
        bool offer, banner;
    } cases[] = {{2, 3 * 3600 + 60, true, false},
                 {2, 600, false, true},
                 {3, 10801, true, false},
                 {3, 10800, false, true},
                 {4, 10801, false, false},
                 {50, 600, false, false}};
    for (const Case& c : cases) {
        openLevel(9, {{5, 0, 0, 0, 5}});
        DataManager& data = *DataManager::getInstance();
        data.setIntData("point", c.points);
        // No frame is stepped between this stamp and gameStart, which keeps the age exact enough
        // to tell 10800 from 10801.
        data.setIntData("shareTime", int(engine::currentClock().wallSecondsWhole() - c.secondsSinceShare));
        auto layer = game().layer();
        layer->selectLayer()->removeAllChildren();
        layer->gameStart(0);
        EXPECT_EQ(layer->shareOfferButton() != nullptr, c.offer) << c.points << " points";
        EXPECT_EQ(layer->childByTag(GameLayer::kBannerTag) != nullptr, c.banner) << c.points << " points";
        // Without the offer the choice sits 100 lower and the back button keeps its place.
        float back = layer->backButton()->position().y + layer->selectLayer()->position().y;
        // The button's y is relative to the choice layer, so the layer's own y is added. The sum
        // is 508 in both layouts: with the layer at -100 the button has to sit at 608 inside it.
        EXPECT_FLOAT_EQ(back, 1136 / 2 - 60);
    }
}

// The banner is shown over the middle of the field: it goes with the choice,
// so the drop aimed there is a drop, not a trip to the store.
TEST_F(Input, SiblingGameBannerGoesWithTheChoice) {
    auto layer = openLevel(9, {{5, 0, 0, 0, 5}});
    DataManager& data = *DataManager::getInstance();
    data.setIntData("point", 3);
    // An age of zero seconds rules out the offer, and 3 points are too few for the largest size,
    // which leaves the banner. They still pay for size 0.
    data.setInt64Data("shareTime", engine::currentClock().wallSecondsWhole());
    layer->selectLayer()->removeAllChildren();
    layer->gameStart(0);
    ASSERT_NE(layer->childByTag(GameLayer::kBannerTag), nullptr);
    ASSERT_TRUE(game().chooseSize(0));
    EXPECT_EQ(layer->childByTag(GameLayer::kBannerTag), nullptr);
    stepUntil([&] { return layer->acceptsTouches(); });
    // Forgets the calls made so far, so that the check below sees only what the drop causes.
    host_->clear();
    drop(320);
    EXPECT_FALSE(layer->ballInHand());
    // The streamed text is evaluated only when the check fails, that is when there is at least one
    // call, so at(0) has an element to read.
    EXPECT_TRUE(host_->calls().empty()) << host_->calls().at(0).name;
    EXPECT_FALSE(engine::Director::instance().hasEnded());
}

// 2,200,000,000 lies above the largest 32-bit signed value, 2,147,483,647, so both the stored time
// and the subtraction must stay in 64 bits.
TEST_F(Input, TheShareOfferWaitsThreeHoursPast2038Too) {
    for (const int64_t since : {600, 10801}) {
        openLevel(9, {{5, 0, 0, 0, 5}});
        engine::Director::instance().platform()->virtualClock()->setWall(2'200'000'000.0);
        DataManager& data = *DataManager::getInstance();
        data.setIntData("point", 2);
        data.setInt64Data("shareTime", 2'200'000'000LL - since);
        auto layer = game().layer();
        layer->selectLayer()->removeAllChildren();
        layer->gameStart(0);
        EXPECT_EQ(layer->shareOfferButton() != nullptr, since >= 10801) << since << " s since the share";
    }
}

TEST_F(Input, TouchAtTheWindowCentreDropsAtTheFieldCentre) {
    for (engine::Size frame : {engine::Size(640, 1136), engine::Size(640, 960), engine::Size(720, 1600)}) {
        start(frame);
        auto layer = play(9, {});
        engine::Size win = game().winSize();
        EXPECT_FLOAT_EQ(GameLayer::fieldX(engine::Vec2(win.width / 2, 0)), 320);
        game().touch(engine::TouchPhase::Began, engine::Vec2(win.width / 2, win.height / 2));
        game().step();
        game().touch(engine::TouchPhase::Ended, engine::Vec2(win.width / 2, win.height / 2));
        ASSERT_FALSE(layer->ballInHand()) << "H " << win.height;
        EXPECT_NEAR(layer->heldBall()->position().x, 320, 0.01) << "H " << win.height;
        // A round trip at 97, well off the centre: a mapping with a wrong scale could still be
        // right at 320.
        EXPECT_NEAR(GameLayer::fieldX(engine::Vec2(GameLayer::windowX(97), 0)), 97, 0.01);
    }
}

// The second lift, at 500, must neither add a Player ball nor move the first, which was dropped at
// 100.
TEST_F(Input, LiftingTwiceDropsOneBall) {
    auto layer = play(9, {{5, 0, 0, 0, 5}});
    stepUntil([&] { return layer->isStarted(); });
    drop(100);
    game().step();
    drop(500);
    int players = 0;
    for (const BallSpritePtr& ball : layer->balls()) players += ball->type() == BallType::Player;
    EXPECT_EQ(players, 1);
    EXPECT_NEAR(layer->heldBall()->position().x, 100, 0.01);
}

TEST_F(Input, TouchesWaitForTheFirstBallToEnter) {
    auto layer = play(9, {{5, 3, 0, 0, 5}});  // enters after 192 / 200 s
    drop(320);
    EXPECT_TRUE(layer->ballInHand());
    EXPECT_FALSE(layer->aimLine()->isVisible());
    int frames = stepUntil([&] { return layer->acceptsTouches(); });
    // 192 / 200 s is 0.96 s, or 57.6 frames; the margin of 2 covers whole frames.
    EXPECT_NEAR(frames, 192.0 / 200 * 60, 2);
    game().press(200);
    EXPECT_TRUE(layer->aimLine()->isVisible());
    game().move(250);
    EXPECT_FLOAT_EQ(layer->aimLine()->position().x, 250);
    // The lift is at 260 after a move to 250: the ball takes the place of the lift, not the last
    // aim.
    game().lift(260);
    EXPECT_FALSE(layer->ballInHand());
    EXPECT_FLOAT_EQ(layer->heldBall()->position().x, 260);
    EXPECT_FLOAT_EQ(layer->heldBall()->position().y, top() + 50);
}

TEST_F(Input, PauseThenResumeRestoresEveryVelocity) {
    auto layer = play(9, {{2, 0, 3, 2, 5}, {5, 1, -4, 0, 0}, {8, 0, 0, 6, 9}});
    stepUntil([&] { return layer->isStarted(); });
    drop(320);
    game().step(20);
    // Velocities are kept by index, which works because the pause neither adds, removes nor
    // reorders balls.
    std::vector<engine::Vec2> before;
    std::vector<engine::Vec2> places;
    for (size_t i = 0; i < layer->balls().size(); ++i) before.push_back(velocity(layer, i));
    layer->stopButton()->activate();
    ASSERT_TRUE(layer->pauseMenu()->isVisible());
    for (const BallSpritePtr& ball : layer->balls()) places.push_back(ball->position());
    game().step(30);
    for (size_t i = 0; i < layer->balls().size(); ++i) {
        EXPECT_EQ(velocity(layer, i), engine::Vec2(0, 0));
        EXPECT_EQ(layer->balls()[i]->position(), places[i]);
    }
    drop(320);  // touches do nothing while paused
    // Taken by position in the menu; the tag check guards against activating another item if the
    // order changes.
    auto* resume = dynamic_cast<engine::MenuItem*>(layer->pauseMenu()->children().at(1).get());
    ASSERT_EQ(resume->tag(), 2);
    resume->activate();
    EXPECT_FALSE(layer->pauseMenu()->isVisible());
    // Read before another frame is stepped, so gravity or a collision cannot have changed the
    // restored values.
    for (size_t i = 0; i < before.size(); ++i) {
        EXPECT_NEAR(velocity(layer, i).x, before[i].x, 0.01) << i;
        EXPECT_NEAR(velocity(layer, i).y, before[i].y, 0.01) << i;
    }
    EXPECT_FALSE(layer->attempt()->paused());
}

// The try bar turns on once the dropped ball is lost below the field while a
// stage ball is alive; never on stages 1 and 2.
TEST_F(Input, TryBarEnabledByALostBallExceptOnTheFirstTwoStages) {
    struct Case {
        int stage;
        bool enabled;
    } cases[] = {{1, false}, {2, false}, {3, true}, {7, true}};
    for (const Case& c : cases) {
        auto layer = play(c.stage, {{1, 0, 0, -4, 5}});
        stepUntil([&] { return layer->acceptsTouches(); });
        EXPECT_TRUE(layer->tryButton()->isVisible()) << "stage " << c.stage;
        drop(600);
        // Remembers that the bar was on at any frame, since the end of an attempt can turn it off
        // again. The loop gives the ball up to 240 frames, four seconds, to be lost.
        bool everEnabled = false;
        for (int i = 0; i < 240 && layer->attemptsFinished() == 0; ++i) {
            game().step();
            everEnabled = everEnabled || layer->tryButton()->isEnabled();
        }
        EXPECT_EQ(everEnabled, c.enabled) << "stage " << c.stage;
    }
}

TEST_F(Input, EnabledTryBarRestartsWithANewPaidChoice) {
    auto layer = play(7, {{1, 0, 0, -4, 5}});
    stepUntil([&] { return layer->acceptsTouches(); });
    drop(600);
    // stepUntil can stop at its limit of 240 frames with the condition unmet, hence the separate
    // check that follows.
    stepUntil([&] { return layer->tryButton()->isEnabled(); }, 240);
    ASSERT_TRUE(layer->tryButton()->isEnabled());
    layer->tryButton()->activate();
    EXPECT_EQ(layer->state(), GameLayer::kStateEnded);
    EXPECT_TRUE(layer->balls().empty());
    EXPECT_FALSE(layer->tryButton()->isEnabled());
    // The new choice comes about one second after the restart: not yet at frame 59, present by
    // frame 61.
    game().step(59);
    EXPECT_EQ(layer->sizeButton(1), nullptr);
    game().step(2);
    ASSERT_NE(layer->sizeButton(1), nullptr);
    // An attempt given up through the try bar is not counted as finished and shows no result, yet
    // the next ball is paid for again.
    EXPECT_EQ(layer->attemptsFinished(), 0);
    EXPECT_FALSE(layer->resultLayer()->isVisible());
    int before = points();
    ASSERT_TRUE(game().chooseSize(1));
    EXPECT_EQ(points(), before - 3);
}

}  // namespace
