// The rules of an attempt over real frames: the top rule, the gone rule, the
// stall countdown, the next-stage rule and the cleared-stage record.

#include <cmath>

#include "screens/game/GameFixture.h"
#include "screens/game/ResultLayer.h"
#include "services/DataManager.h"
#include "services/Trace.h"

namespace {

using Rules = GameTest;

// An untouched rising ball loses the attempt at the first frame its centre is
// above the top edge, (1136 + 64 py) / 200 s after the choice, on any window.
TEST_F(Rules, UntouchedBallLosesWhenItsCentrePassesTheTop) {
    struct Case {
        engine::Size frame;
        int py;
    } cases[] = {{{640, 1136}, 0}, {{640, 1136}, 2}, {{640, 960}, 2}, {{640, 1400}, 5}};
    for (const Case& c : cases) {
        start(c.frame);
        auto layer = play(7, {{5, c.py, 0, 0, 5}});
        BallSpritePtr ball = layer->balls().at(0);
        float lastY = ball->position().y;
        int frames = 0;
        while (layer->attemptsFinished() == 0 && frames < 3000) {
            ASSERT_LE(lastY, top()) << "the attempt went on with the ball above the top";
            lastY = ball->position().y;
            game().step();
            ++frames;
        }
        EXPECT_GT(lastY, top()) << "lost before the ball passed the top";
        EXPECT_EQ(layer->lastEnd(), AttemptEnd::Top);
        EXPECT_FALSE(layer->isCleared());
        double expected = (1136.0 + 64 * c.py) / 200 * 60;
        EXPECT_NEAR(frames, expected, 2) << "H " << c.frame.height << " py " << c.py;
    }
}

TEST_F(Rules, AnEnemyPassingTheTopLoses) {
    auto layer = play(7, {{5, 0, 0, 0, 5}, {2, 8, 0, -5, 5}});  // the second ball keeps the attempt open
    BallSpritePtr ball = layer->balls().at(0);
    game().step(60);
    push(layer, 0, {0, 3000});
    int frames = stepUntil([&] { return ball->position().y > top() + 200 || layer->attemptsFinished() > 0; });
    game().step(2);
    EXPECT_LT(frames, 60);
    EXPECT_EQ(layer->attemptsFinished(), 1);
    EXPECT_EQ(layer->lastEnd(), AttemptEnd::Top);
}

// A stage ball that was never hit and leaves downward counts as gone: with the
// dropped ball gone too, the stage is cleared.
TEST_F(Rules, UntouchedBallLeavingDownwardCountsAsGone) {
    auto layer = play(7, {{1, 0, 0, 0, 5}});
    BallSpritePtr ball = layer->balls().at(0);
    stepUntil([&] { return layer->isStarted(); });
    push(layer, 0, {0, -400});
    drop(600);
    stepToEnd(layer);
    EXPECT_TRUE(layer->isCleared());
    EXPECT_EQ(ball->type(), BallType::Enemy);
}

TEST_F(Rules, DriftingEnemyStartsTheCountdownAfterNineSecondsAndLosesThreeAndAHalfLater) {
    auto layer = play(7, {{5, 0, 0, 0, 5}});
    BallSpritePtr ball = layer->balls().at(0);
    stepUntil([&] { return layer->isStarted(); });
    push(layer, 0, {0, -50});
    int toCountdown = stepUntil([&] { return layer->isCountdown(); });
    EXPECT_NEAR(toCountdown, 9 * 60, 2);
    EXPECT_EQ(layer->countdownLayer()->children().size(), 1u) << "the 3 shows; 2 and 1 follow a second apart";
    EXPECT_EQ(layer->attemptsFinished(), 0);
    int toEnd = stepToEnd(layer);
    EXPECT_NEAR(toEnd, 3.5 * 60, 2);
    EXPECT_EQ(layer->lastEnd(), AttemptEnd::Countdown);
    EXPECT_TRUE(layer->countdownLayer()->children().empty());
}

// Clearing a stage whose field is empty: the drop is open at once, and the
// clear is recorded; whether a next stage is offered follows the stage's rule.
TEST_F(Rules, NextStageRule) {
    struct Case {
        int stage;
        std::vector<int> clearedBefore;
        int maxStage;  // 0: not stored
        bool sibling;
        bool next;
    } cases[] = {
        {7, {}, 0, false, true},
        {10, {}, 0, false, false},
        {10, {6, 7}, 0, false, false},
        {10, {6, 7, 9}, 0, false, true},
        {10, {6, 6, 6, 7}, 0, false, false},
        {30, {26, 27, 28, 29}, 0, false, false},
        {30, {26, 27, 28, 29}, 0, true, true},
        {49, {}, 0, false, true},
        {50, {46, 47, 48, 49}, 0, false, false},
        {50, {46, 47, 48, 49}, 53, false, true},
        {52, {}, 53, false, true},
        {53, {}, 53, false, false},
    };
    for (const Case& c : cases) {
        std::shared_ptr<GameLayer> layer =
            c.stage > 50 ? game().openDocument(c.stage - 50, "{\"balls\":[]}") : openLevel(c.stage, {});
        DataManager& data = *DataManager::getInstance();
        for (int s : c.clearedBefore) data.setStageData(s);
        if (c.maxStage) data.setIntData("maxStage", c.maxStage);
        host_->setUrlSchemeEnabled(c.sibling ? 1 : 0);
        ASSERT_TRUE(game().chooseSize(0));
        EXPECT_TRUE(layer->acceptsTouches()) << "an empty field waits for nothing";
        drop(320);
        stepToEnd(layer, 600);
        ASSERT_TRUE(layer->isCleared()) << "stage " << c.stage;
        EXPECT_EQ(layer->resultLayer()->noNext(), !c.next) << "stage " << c.stage;
        game().step(30);
        EXPECT_TRUE(layer->resultLayer()->isVisible());
        EXPECT_EQ(layer->resultLayer()->mainButton()->isVisible(), c.next) << "stage " << c.stage;
        engine::ValueVector cleared = data.getStageData();
        EXPECT_EQ(cleared.back().asInt(), c.stage);
    }
}

TEST_F(Rules, LostAttemptIsNotRecorded) {
    auto layer = play(8, {{5, 0, 0, 10, 5}});
    stepToEnd(layer);
    EXPECT_FALSE(layer->isCleared());
    EXPECT_TRUE(DataManager::getInstance()->getStageData().empty());
    game().step(30);
    EXPECT_EQ(layer->resultLayer()->mainButton()->tag(), ResultLayer::kRetryTag);
    EXPECT_TRUE(layer->resultLayer()->gameOverLabel()->isVisible());
}

// A Player ball that touches an Enemy turns it into a falling Hit ball; the
// field is cleared once both have left.
TEST_F(Rules, PlayerBallTurnsTheEnemyItTouches) {
    auto layer = play(7, {{5, 0, 0, 0, 5}, {1, 1, 0, 0, 5}}, 2);
    BallSpritePtr target = layer->balls().at(0), other = layer->balls().at(1);
    stepUntil([&] { return layer->isStarted(); });
    drop(320);
    stepUntil([&] { return target->type() == BallType::Hit || layer->attemptsFinished() > 0; });
    EXPECT_EQ(target->type(), BallType::Hit);
    EXPECT_EQ(layer->attempt()->ball(0).type, BallType::Hit);
    EXPECT_EQ(other->type(), BallType::Enemy);
}

// A ball that was chosen but never dropped leaves the field with the attempt.
TEST_F(Rules, UndroppedBallLeavesTheFieldWithTheAttempt) {
    auto layer = play(7, {{5, 0, 0, 10, 5}});
    BallSprite* held = layer->heldBall();
    stepToEnd(layer);
    EXPECT_EQ(held->parent(), nullptr);
    EXPECT_FALSE(held->isScheduled("trail"));
}

}  // namespace

namespace {

// What the trace hears of one attempt: the choice, the drop, the countdown and the end.
TEST_F(Rules, AttemptIsTraced) {
    std::vector<Json::Value> events;
    trace::setSink([&](const Json::Value& e) {
        if (e["event"].asString() != "point") events.push_back(e);
    });
    auto layer = play(7, {{1, 0, 0, 0, 5}}, 2);
    BallSpritePtr ball = layer->balls().at(0);
    stepUntil([&] { return layer->isStarted(); });
    drop(600);
    place(layer, 0, {ball->position().x, top() - 100}, {0, -50});  // drifts down but stays in the window
    stepToEnd(layer);
    trace::setSink(nullptr);
    auto find = [&](const char* name) {
        for (const Json::Value& e : events)
            if (e["event"].asString() == name) return e;
        return Json::Value();
    };
    Json::Value attempt = find("attempt"), dropEvent = find("drop"), countdown = find("countdown"), end = find("gameover");
    EXPECT_EQ(attempt["stage"].asInt(), 7);
    EXPECT_EQ(attempt["size"].asInt(), 2);
    EXPECT_EQ(attempt["price"].asInt(), 4);
    EXPECT_FLOAT_EQ(dropEvent["x"].asFloat(), 600);
    EXPECT_EQ(countdown["stage"].asInt(), 7);
    EXPECT_FALSE(end["cleared"].asBool());
    EXPECT_TRUE(end["next"].asBool());
}

}  // namespace
