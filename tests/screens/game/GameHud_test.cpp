// Leaving the game screen: the back key at any time, home from the pause menu
// and the choice's back button; pause only during an attempt, what it freezes
// and every way out of it.

#include "engine/scene/Director.h"
#include "engine/scene/Menu.h"
#include "screens/game/GameFixture.h"
#include "screens/game/ResultLayer.h"
#include "screens/menu/MenuLayer.h"
#include "services/DataManager.h"

namespace {

using Hud = GameTest;

// Asks the scene that is running now, so it tells the truth about a leave only once the scene
// change has happened. The tests in this group step one frame between the key or button and this
// check for that reason.
bool menuRunning() { return MenuLayer::fromScene(engine::Director::instance().runningSceneRef()) != nullptr; }

// Searches the direct children of the pause menu by tag: 1 is home, 2 is resume. The result is
// null when no child has the tag or when the child is no MenuItem, and the callers use it without
// a check, so a changed tag shows up as a crash rather than a failed expectation.
engine::MenuItem* pauseItem(GameLayer& layer, int tag) {
    for (const engine::NodePtr& child : layer.pauseMenu()->children())
        if (child->tag() == tag) return dynamic_cast<engine::MenuItem*>(child.get());
    return nullptr;
}

TEST_F(Hud, BackKeyLeavesForTheMenuAtAnyTime) {
    enum class When { Choice, Attempt, Result };
    // Each case goes on from where the one before it stops: the choice alone, then a paid size and
    // ten frames of play, then the same attempt run to its end.
    for (When when : {When::Choice, When::Attempt, When::Result}) {
        auto layer = openLevel(7, {{5, 0, 0, 0, 5}});
        if (when != When::Choice) {
            ASSERT_TRUE(game().chooseSize(1));
            game().step(10);
        }
        if (when == When::Result) {
            stepToEnd(layer);
            // The result appears 30 frames after the end, so 31 frames make sure it is on screen
            // when the back key comes.
            game().step(31);
        }
        game().pressBack();
        game().step();
        EXPECT_TRUE(menuRunning()) << int(when);
        EXPECT_TRUE(DataManager::getInstance()->getStageData().empty()) << "nothing is recorded";
        // The test's own shared pointer keeps the layer alive after its scene is gone, so its
        // schedule can still be read: an update left running would go on working on a game nobody
        // sees.
        EXPECT_FALSE(layer->isScheduled("updateGame"));
    }
}

TEST_F(Hud, PauseMenuHomeLeavesWithoutARecord) {
    auto layer = play(7, {{5, 0, 0, 0, 5}});
    game().step(10);
    layer->stopButton()->activate();
    ASSERT_TRUE(layer->pauseMenu()->isEnabled());
    pauseItem(*layer, 1)->activate();
    // These checks come before any step: the attempt is torn down inside the button's handler, and
    // only the change of scene waits for the next frame.
    EXPECT_FALSE(layer->isCleared());
    EXPECT_TRUE(layer->balls().empty());
    EXPECT_FALSE(layer->pauseMenu()->isVisible());
    game().step();
    EXPECT_TRUE(menuRunning());
    // Leaving is not an ending, so the count that stepToEnd() relies on stays as it was.
    EXPECT_EQ(layer->attemptsFinished(), 0);
}

TEST_F(Hud, ChoiceBackButtonLeavesForTheMenu) {
    auto layer = openLevel(7, {});
    layer->backButton()->activate();
    game().step();
    EXPECT_TRUE(menuRunning());
}

TEST_F(Hud, PauseOnlyDuringAnAttempt) {
    auto layer = openLevel(7, {{5, 0, 0, 0, 5}});
    // Calls the handler itself instead of activating the button, so the refusal has to come from
    // the handler and not from a disabled button.
    layer->pushStopBtn(*layer->stopButton());
    EXPECT_FALSE(layer->pauseMenu()->isVisible()) << "no pause on the choice";
    ASSERT_TRUE(game().chooseSize(1));
    layer->pushStopBtn(*layer->stopButton());
    EXPECT_TRUE(layer->pauseMenu()->isVisible());
    engine::Node* dim = layer->fieldLayer()->childByTag(546910).get();
    ASSERT_NE(dim, nullptr);
    // The width is in field units: 640 window units divided by the field scale, so that the node
    // still spans the window once the field's scale is applied.
    EXPECT_EQ(dim->contentSize(), engine::Size(640 / fieldScale(), 1136));
    pauseItem(*layer, 2)->activate();
    EXPECT_EQ(layer->fieldLayer()->childByTag(546910), nullptr);
    EXPECT_FALSE(layer->pauseMenu()->isEnabled());
}

// Whichever way the pause ends (resume, the try bar, or the attempt ending
// under it), the world is as resume leaves it, and the next drop falls.
TEST_F(Hud, EveryWayOutOfAPauseRestoresTheWorld) {
    enum class Way { Resume, TryBar, AttemptEnds };
    for (Way way : {Way::Resume, Way::TryBar, Way::AttemptEnds}) {
        auto layer = play(7, {{1, 0, 0, -4, 5}, {8, 0, 0, -4, 5}});  // slow risers, far from the drop
        stepUntil([&] { return layer->acceptsTouches(); });
        drop(600);
        stepUntil([&] { return layer->tryButton()->isEnabled(); }, 240);
        ASSERT_TRUE(layer->tryButton()->isEnabled());
        layer->stopButton()->activate();
        ASSERT_TRUE(layer->pauseMenu()->isVisible());
        ASSERT_TRUE(layer->attempt()->paused());
        switch (way) {
            case Way::Resume: pauseItem(*layer, 2)->activate(); break;
            case Way::TryBar: layer->tryButton()->activate(); break;
            case Way::AttemptEnds:
                place(layer, 1, {480, top() + 10}, {0, 0});  // an Enemy over the top while paused
                stepToEnd(layer, 2);
                ASSERT_EQ(layer->lastEnd(), AttemptEnd::Top);
                break;
        }
        EXPECT_FALSE(layer->attempt()->paused()) << int(way);
        EXPECT_EQ(layer->fieldLayer()->childByTag(546910), nullptr) << int(way);
        EXPECT_FALSE(layer->pauseMenu()->isVisible()) << int(way);
        EXPECT_FALSE(layer->pauseMenu()->isEnabled()) << int(way);
        EXPECT_FALSE(layer->countdownLayer()->isFrozen()) << int(way);
        if (way == Way::Resume) continue;

        game().step(61);  // the new choice (after the try bar) or the result
        if (way == Way::AttemptEnds) layer->resultLayer()->pushResultBtn(*layer->resultLayer()->mainButton());
        ASSERT_TRUE(game().chooseSize(1)) << int(way);
        stepUntil([&] { return layer->acceptsTouches(); });
        drop(320);
        EXPECT_FALSE(layer->ballInHand()) << int(way);
        game().step(30);
        EXPECT_LT(layer->heldBall()->position().y, top() - 100) << "the dropped ball falls, " << int(way);
    }
}

// A pause during the stall countdown freezes it; it goes on after resume.
TEST_F(Hud, PauseFreezesTheStallCountdown) {
    auto layer = play(7, {{5, 0, 0, 0, 5}});
    BallSpritePtr ball = layer->balls().at(0);
    stepUntil([&] { return layer->isStarted(); });
    push(layer, 0, {0, -50});
    stepUntil([&] { return layer->isCountdown(); });
    game().step(60);  // a second into the countdown
    const size_t digits = layer->countdownLayer()->children().size();
    layer->stopButton()->activate();
    game().step(10 * 60);
    EXPECT_EQ(layer->attemptsFinished(), 0) << "nothing ends the attempt while paused";
    EXPECT_EQ(layer->countdownLayer()->children().size(), digits);
    EXPECT_TRUE(layer->pauseMenu()->isVisible());
    pauseItem(*layer, 2)->activate();
    EXPECT_NEAR(stepToEnd(layer), 2.5 * 60, 2);
    EXPECT_EQ(layer->lastEnd(), AttemptEnd::Countdown);
}

}  // namespace
