// The tutorial stages: stage 1 cleared by any drop, stage 2 lost by a miss and
// cleared by a hit, heading and message, and stage 5 after stage 4.

#include "engine/scene/Director.h"
#include "overlays/LocalizedLabel.h"
#include "screens/game/GameFixture.h"
#include "screens/game/GameTutorialLayer.h"
#include "screens/game/ResultLayer.h"
#include "services/DataManager.h"
#include "text/Utility.h"

namespace {

using Tutorial = GameTest;

// The three drops land near the left edge, in the middle and near the right edge of the 640-wide
// field. With no balls on the field there is nothing to hit, so the place of the drop must not
// matter.
TEST_F(Tutorial, StageOneIsClearedByAnyDrop) {
    for (float x : {40.0f, 320.0f, 610.0f}) {
        auto layer = play(1, {});
        EXPECT_TRUE(layer->isGameTutorial());
        EXPECT_TRUE(layer->balls().empty());
        drop(x);
        stepToEnd(layer, 600);
        EXPECT_TRUE(layer->isCleared()) << x;
        game().step(31);
        EXPECT_FALSE(layer->sharePanel()->isVisible()) << "the tutorial never shows the share panel";
        EXPECT_TRUE(layer->resultLayer()->mainButton()->isVisible());
    }
}

TEST_F(Tutorial, StageTwoIsLostByAMissAndClearedByAHit) {
    // The stage's ball rests at x 320, so a drop at 320 falls straight onto it, while 80 and 560
    // pass 240 to either side.
    struct Case {
        float x;
        bool cleared;
    } cases[] = {{320, true}, {80, false}, {560, false}};
    for (const Case& c : cases) {
        // The level list is empty here too, yet one ball is on the field: stage 2 brings its own.
        auto layer = play(2, {});
        ASSERT_EQ(layer->balls().size(), 1u);
        BallSpritePtr still = layer->balls()[0];
        EXPECT_FLOAT_EQ(still->position().x, 320);
        EXPECT_FLOAT_EQ(still->position().y, game().winSize().height / 3);
        drop(c.x);
        // The dropped ball joins the stage's ball in balls(), after it, at index 1.
        BallSpritePtr dropped = layer->balls().at(1);
        float lowest = 0;
        int frames = 0;
        // The height is read before each step, so at the end it is the one from just before the
        // deciding frame. The cap of 1200 frames keeps an attempt that never ends from hanging the
        // test.
        while (layer->attemptsFinished() == 0 && frames++ < 1200) {
            lowest = dropped->position().y;
            game().step();
        }
        EXPECT_EQ(layer->isCleared(), c.cleared) << c.x;
        if (!c.cleared) {
            EXPECT_EQ(layer->lastEnd(), AttemptEnd::Missed);
            // A miss is called only once the ball is far below the window, not as it passes the
            // resting ball.
            EXPECT_LT(lowest, -2000);
            game().step(31);
            EXPECT_EQ(layer->resultLayer()->mainButton()->tag(), ResultLayer::kRetryTag);
        }
    }
}

TEST_F(Tutorial, HeadingAndMessageShowDuringTheAttemptOnly) {
    struct Case {
        int stage;
        const char* key;
    } cases[] = {{1, "TUTORIAL_1"}, {2, "TUTORIAL_2"}, {3, "TUTORIAL_3"}, {4, "TUTORIAL_4"}};
    for (const Case& c : cases) {
        auto layer = openLevel(c.stage, {{5, 0, 0, 0, 5}});
        // The cast shows that each of stages 1 to 4 opens on the tutorial's own layer; the pointer
        // is borrowed and stays good while layer is held.
        auto* tutorial = dynamic_cast<GameTutorialLayer*>(layer.get());
        ASSERT_NE(tutorial, nullptr);
        EXPECT_FALSE(tutorial->tutorialLabel()->isVisible());
        EXPECT_FALSE(layer->messageLabel()->isVisible());
        ASSERT_TRUE(game().chooseSize(1));
        EXPECT_TRUE(tutorial->tutorialLabel()->isVisible());
        EXPECT_TRUE(layer->messageLabel()->isVisible());
        EXPECT_EQ(layer->messageLabel()->string(), Utility::getLocalizedString(c.key));
        EXPECT_EQ(tutorial->tutorialLabel()->string(), Utility::getLocalizedString("TUTORIAL"));
        // The stop button stays off screen: the tutorial cannot be paused.
        EXPECT_GT(layer->stopButton()->position().x, 320);
    }
}

TEST_F(Tutorial, NextAfterStageFourOpensStageFiveOnThePlainLayer) {
    auto layer = play(3, {});
    drop(320);
    stepToEnd(layer, 600);
    game().step(31);
    // The button's handler is called directly, without a touch. Going from 3 to 4 reuses the same
    // layer object.
    layer->resultLayer()->pushResultBtn(*layer->resultLayer()->mainButton());
    EXPECT_EQ(layer->stageNumber(), 4);
    EXPECT_EQ(game().layer(), layer) << "stage 4 stays on the tutorial screen";

    // An empty field again, so that the drop at 320 clears stage 4 without a hit.
    game().setLevelText(4, formatLevelText({}));
    ASSERT_TRUE(game().chooseSize(1));
    drop(320);
    stepToEnd(layer, 600);
    game().step(31);
    layer->resultLayer()->pushResultBtn(*layer->resultLayer()->mainButton());
    // The new screen is looked up a frame after the push. Holding the old layer keeps the
    // comparison below between two live objects.
    game().step();
    auto plain = game().layer();
    ASSERT_NE(plain, nullptr);
    EXPECT_NE(plain, layer);
    EXPECT_FALSE(plain->isGameTutorial());
    EXPECT_EQ(plain->stageNumber(), 5);
    // Here x counts from the middle of the 640-wide screen: 70 - 320 = -250 is 70 in from the left
    // edge.
    EXPECT_FLOAT_EQ(plain->stopButton()->position().x, 70 - 320) << "the stop button is on screen again";
}

}  // namespace
