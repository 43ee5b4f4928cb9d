// The game screen from the keyboard: the focus over the ball-size choice, the
// pause menu and the result; aiming with the arrows, the drop, the pause key;
// the alert taking the keys; and the frame that shows the focus.

#include "engine/event/Events.h"
#include "engine/platform/Platform.h"
#include "engine/scene/Director.h"
#include "engine/scene/Menu.h"
#include "overlays/ButtonFocus.h"
#include "overlays/TarviAlert.h"
#include "screens/game/GameFixture.h"
#include "screens/game/ResultLayer.h"
#include "services/DataManager.h"

namespace {

using engine::KeyCode;

void press(KeyCode key) { engine::Director::instance().eventDispatcher().dispatchKey(key, false); }
void release(KeyCode key) { engine::Director::instance().eventDispatcher().dispatchKey(key, true); }
void tap(KeyCode key) {
    press(key);
    release(key);
}

class Keys : public GameTest {
protected:
    /// The name of the focused button of the choice ("" when none is focused).
    std::string focusedOnChoice(GameLayer& layer) {
        engine::Node* focused = layer.buttonFocus()->focused();
        if (!focused) return "";
        for (int tag = 0; tag < 3; ++tag)
            if (focused == layer.sizeButton(tag)) return "size " + std::to_string(tag);
        if (focused == layer.backButton()) return "back";
        if (focused == layer.shareOfferButton()) return "share";
        return "other";
    }
};

TEST_F(Keys, ArrowsMoveTheFocusOverTheChoiceAndEnterTakesTheFocusedSize) {
    struct Move {
        KeyCode key;
        const char* focused;
    };
    struct Case {
        int points;  // 3: the largest size is off and the share offer is shown
        std::vector<Move> moves;
        int chosen;  // the size Enter takes at the end
    } cases[] = {
        {100,
         {{KeyCode::Down, "size 0"},  // the first arrow shows the focus where it starts
          {KeyCode::Down, "size 1"},
          {KeyCode::Down, "size 2"},
          {KeyCode::Down, "size 2"},  // nothing lies below
          {KeyCode::Up, "size 1"},
          {KeyCode::Up, "size 0"},
          {KeyCode::Up, "back"},
          {KeyCode::Right, "size 0"},
          {KeyCode::Left, "back"},
          {KeyCode::Down, "size 0"},
          {KeyCode::Down, "size 1"}},
         1},
        {3,
         {{KeyCode::Right, "size 0"},
          {KeyCode::Down, "size 1"},
          {KeyCode::Down, "share"},  // past the size that costs too much
          {KeyCode::Up, "size 1"},
          {KeyCode::Up, "size 0"}},
         0},
    };
    for (const Case& c : cases) {
        auto layer = openLevel(9, {{5, 0, 0, 0, 5}});
        DataManager::getInstance()->setIntData("point", c.points);
        layer->selectLayer()->removeAllChildren();
        layer->gameStart(0);
        ASSERT_TRUE(layer->sizeButton(0));
        EXPECT_EQ(focusedOnChoice(*layer), "");
        tap(KeyCode::Enter);  // nothing is focused yet
        EXPECT_TRUE(layer->sizeButton(0)) << c.points;
        for (const Move& move : c.moves) {
            press(move.key);
            release(move.key);
            EXPECT_EQ(focusedOnChoice(*layer), move.focused) << c.points << " points, after key " << int(move.key);
        }
        tap(KeyCode::Enter);
        EXPECT_EQ(layer->state(), GameLayer::kStateRunning);
        EXPECT_FALSE(layer->sizeButton(0));
        EXPECT_EQ(DataManager::getInstance()->getIntData("point", 0), c.points - (c.chosen + 2)) << c.points;
        EXPECT_EQ(layer->buttonFocus()->focused(), nullptr);  // the arrows aim now
    }
}

TEST_F(Keys, HeldArrowsMoveTheAimAndEnterOrSpaceDrops) {
    const float step = GameLayer::kKeyAimSpeed / 60;
    struct Case {
        KeyCode arrow;
        int frames;  // held for
        KeyCode drop;
        float x;
    } cases[] = {
        {KeyCode::Right, 8, KeyCode::Enter, 320 + 8 * step},
        {KeyCode::Left, 10, KeyCode::Space, 320 - 10 * step},
        {KeyCode::Left, 120, KeyCode::Enter, 0},  // held at the wall
        {KeyCode::Unknown, 0, KeyCode::Space, 320},  // no aim: the middle
    };
    for (const Case& c : cases) {
        auto layer = play(9, {{5, 0, 0, 0, 5}});
        press(KeyCode::Right);  // before the first ball enters the keys do not aim
        EXPECT_FALSE(layer->aimLine()->isVisible());
        release(KeyCode::Right);
        stepUntil([&] { return layer->isStarted(); });
        if (c.arrow != KeyCode::Unknown) {
            press(c.arrow);
            EXPECT_TRUE(layer->aimLine()->isVisible());
            EXPECT_FLOAT_EQ(layer->aimLine()->position().x, 320);
            game().step(c.frames);
            release(c.arrow);
            game().step(5);  // released: the aim stays
        }
        press(c.drop);
        EXPECT_FALSE(layer->ballInHand()) << int(c.drop);
        EXPECT_NEAR(layer->heldBall()->position().x, c.x, 0.01) << int(c.arrow) << " " << c.frames;
        release(c.drop);
        tap(KeyCode::Enter);  // a second drop does nothing
        EXPECT_EQ(layer->balls().size(), 2u);
    }
}

TEST_F(Keys, ThePauseKeyPausesAndResumesAndTheFocusMovesOverThePauseMenu) {
    auto layer = play(9, {{5, 0, 0, 0, 5}});
    stepUntil([&] { return layer->isStarted(); });
    tap(KeyCode::Pause);
    ASSERT_TRUE(layer->isPaused());
    tap(KeyCode::Right);  // paused, the arrows move the focus, not the aim
    EXPECT_FALSE(layer->aimLine()->isVisible());
    auto tagOfFocus = [&] {
        auto* item = dynamic_cast<engine::MenuItem*>(layer->buttonFocus()->focused());
        return item ? item->tag() : -1;
    };
    EXPECT_EQ(tagOfFocus(), GameLayer::kResumeTag);  // the focus starts on Resume
    tap(KeyCode::Left);
    EXPECT_EQ(tagOfFocus(), 1);  // home
    tap(KeyCode::Right);
    EXPECT_EQ(tagOfFocus(), GameLayer::kResumeTag);
    tap(KeyCode::Enter);
    EXPECT_FALSE(layer->isPaused());
    tap(KeyCode::Pause);
    EXPECT_TRUE(layer->isPaused());
    tap(KeyCode::Pause);
    EXPECT_FALSE(layer->isPaused());
    tap(KeyCode::LetterP);  // the keyboard's P, as the gamepad's Start
    EXPECT_TRUE(layer->isPaused());
    tap(KeyCode::LetterP);
    EXPECT_FALSE(layer->isPaused());
    EXPECT_TRUE(layer->ballInHand());

    // After a result the focus is on its main button: Enter takes the next stage.
    tap(KeyCode::Enter);
    stepToEnd(layer);
    game().step(40);
    ASSERT_TRUE(layer->resultLayer()->isVisible());
    ASSERT_TRUE(layer->isCleared());
    // Next (tag 2) at the bottom, the share button (tag 1) above it, home (tag 0) top left.
    EXPECT_EQ(tagOfFocus(), 2);
    const std::pair<KeyCode, int> moves[] = {
        {KeyCode::Up, 1}, {KeyCode::Up, 0}, {KeyCode::Left, 0}, {KeyCode::Down, 1}, {KeyCode::Down, 2}};
    for (const auto& [key, tag] : moves) {
        tap(key);
        EXPECT_EQ(tagOfFocus(), tag) << int(key);
    }
    tap(KeyCode::Enter);
    EXPECT_FALSE(layer->resultLayer()->isVisible());
    EXPECT_EQ(layer->stageNumber(), 10);
    EXPECT_TRUE(layer->sizeButton(0));
}

TEST_F(Keys, WhileTheAlertShowsItsButtonsTakeTheKeysAndTheGameNone) {
    auto layer = play(9, {{5, 0, 0, 0, 5}});
    stepUntil([&] { return layer->isStarted(); });
    auto alert = TarviAlert::getInstance();
    int pressed = -1;
    alert->showAlert(layer.get());
    alert->setText("message", "NO", "YES");
    alert->setCallback([&](int tag) { pressed = tag; });
    tap(KeyCode::Pause);
    EXPECT_FALSE(layer->isPaused());
    tap(KeyCode::Down);
    EXPECT_EQ(alert->buttonFocus()->focused(), alert->leftButton());
    EXPECT_EQ(layer->buttonFocus()->focused(), nullptr);
    tap(KeyCode::Right);
    EXPECT_EQ(alert->buttonFocus()->focused(), alert->rightButton());
    // Enter closes the alert on its release; its press, under the alert, dropped nothing.
    tap(KeyCode::Enter);
    EXPECT_EQ(pressed, 1);
    EXPECT_FALSE(alert->parent());
    EXPECT_TRUE(layer->ballInHand());
}

TEST_F(Keys, TheFocusFrameShowsFromTheFirstArrowOn) {
    start({640, 1136}, true);
    auto layer = openLevel(9, {{5, 0, 0, 0, 5}});
    game().step();
    auto* platform = engine::Director::instance().platform();
    const std::vector<uint8_t> before = platform->readFrame();
    tap(KeyCode::Enter);
    tap(KeyCode::Space);
    game().step();
    EXPECT_EQ(platform->readFrame(), before);  // keys that move no focus draw nothing

    tap(KeyCode::Down);
    game().step();
    // A pixel in the frame's band, just left of a button, in a frame's pixels.
    auto leftOf = [](const engine::Node& button, const std::vector<uint8_t>& pixels) {
        const engine::Rect rect = engine::worldRect(button);
        const int x = int(rect.minX()) - 2, y = 1136 - 1 - int(rect.minY() + rect.size.height / 2);
        const size_t at = (size_t(y) * 640 + size_t(x)) * 4;
        return engine::Color4{pixels[at], pixels[at + 1], pixels[at + 2], pixels[at + 3]};
    };
    EXPECT_EQ(leftOf(*layer->sizeButton(0), platform->readFrame()), field::kTextGreen);
    EXPECT_NE(leftOf(*layer->sizeButton(0), before), field::kTextGreen);

    // The alert's frame shows over its dialog, whichever node it is shown on.
    auto alert = TarviAlert::getInstance();
    alert->showAlert(engine::Director::instance().runningScene());
    alert->setText("message", "OK");
    tap(KeyCode::Down);
    game().step();
    EXPECT_EQ(leftOf(*alert->closeButton(), platform->readFrame()), field::kTextGreen);
    EXPECT_NE(leftOf(*layer->sizeButton(0), platform->readFrame()), field::kTextGreen);
    tap(KeyCode::Enter);
    EXPECT_FALSE(alert->parent());
    EXPECT_TRUE(layer->sizeButton(0));  // the Enter that closed the alert took no size
}

}  // namespace
