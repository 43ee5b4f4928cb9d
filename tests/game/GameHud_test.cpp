// Leaving the game screen: the back key at any time, home from the pause menu
// and the choice's back button; pause only during an attempt.

#include "GameFixture.h"
#include "core/DataManager.h"
#include "engine/scene/Director.h"
#include "engine/scene/Menu.h"
#include "ui/MenuLayer.h"

namespace {

using Hud = GameTest;

bool menuRunning() { return MenuLayer::fromScene(engine::Director::instance().runningSceneRef()) != nullptr; }

// Gives nullptr both when no child has the tag and when the tagged child is no menu item. The
// tests use tag 1 for home and tag 2 to resume.
engine::MenuItem* pauseItem(GameLayer& layer, int tag) {
    for (const engine::NodePtr& child : layer.pauseMenu()->children())
        if (child->tag() == tag) return dynamic_cast<engine::MenuItem*>(child.get());
    return nullptr;
}

TEST_F(Hud, BackKeyLeavesForTheMenuAtAnyTime) {
    enum class When { Choice, Attempt, Result };
    for (When when : {When::Choice, When::Attempt, When::Result}) {
        auto layer = openLevel(7, {{5, 0, 0, 0, 5}});
        if (when != When::Choice) {
            ASSERT_TRUE(game().chooseSize(1));
            game().step(10);
        }
        if (when == When::Result) {
            stepToEnd(layer);
            game().step(31);
        }
        game().pressBack();
        // The scene change takes effect on a frame, so one step is needed before the running scene
        // is looked at.
        game().step();
        EXPECT_TRUE(menuRunning()) << int(when);
        EXPECT_TRUE(DataManager::getInstance()->getStageData().empty()) << "nothing is recorded";
        // The game layer is still held here after its scene was left; a live schedule would mean
        // the attempt could play on behind the menu.
        EXPECT_FALSE(layer->isScheduled("updateGame"));
    }
}

TEST_F(Hud, PauseMenuHomeLeavesWithoutARecord) {
    auto layer = play(7, {{5, 0, 0, 0, 5}});
    game().step(10);
    layer->stopButton()->activate();
    ASSERT_TRUE(layer->pauseMenu()->isEnabled());
    pauseItem(*layer, 1)->activate();
    // Checked before the next step: the attempt is already torn down by the button itself, not by
    // the scene change that follows.
    EXPECT_FALSE(layer->isCleared());
    EXPECT_TRUE(layer->balls().empty());
    EXPECT_FALSE(layer->pauseMenu()->isVisible());
    game().step();
    EXPECT_TRUE(menuRunning());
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
    // Calls the handler directly instead of activating the button, so the refusal must come from
    // the handler whatever state the button is in.
    layer->pushStopBtn(*layer->stopButton());
    EXPECT_FALSE(layer->pauseMenu()->isVisible()) << "no pause on the choice";
    ASSERT_TRUE(game().chooseSize(1));
    layer->pushStopBtn(*layer->stopButton());
    EXPECT_TRUE(layer->pauseMenu()->isVisible());
    engine::Node* dim = layer->fieldLayer()->childByTag(546910).get();
    ASSERT_NE(dim, nullptr);
    // The width is in the field layer's own units: at a field scale of 0.8 it would be 640 / 0.8 =
    // 800, which covers 640 once scaled.
    EXPECT_EQ(dim->contentSize(), engine::Size(640 / fieldScale(), 1136));
    pauseItem(*layer, 2)->activate();
    EXPECT_EQ(layer->fieldLayer()->childByTag(546910), nullptr);
    EXPECT_FALSE(layer->pauseMenu()->isEnabled());
}

}  // namespace
