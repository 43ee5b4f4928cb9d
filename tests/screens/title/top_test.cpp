// The title screen: the splash once per launch, the title view after it, one
// scene change however many taps, Enter or Space as a tap, the back key, and
// a tap that waits for files still coming, and less motion when asked.

#include <gtest/gtest.h>

#include "engine/event/Events.h"
#include "engine/io/ArrivingFiles.h"
#include "engine/io/UserDefaults.h"
#include "overlays/TarviAlert.h"
#include "overlays/TarviLoading.h"
#include "screens/menu/MenuLayer.h"
#include "screens/title/TopLayer.h"
#include "services/Motion.h"
#include "support/TestGame.h"

namespace {

// The flag has to be stored before createScene(), since it decides whether the layer starts with
// the splash: true skips it. The result is null when the scene holds no TopLayer under kTag. The
// returned pointer keeps the layer alive after a scene change, so a test can still ask it
// isLeaving().
std::shared_ptr<TopLayer> openTitle(TestGame& game, bool splashShown) {
    engine::UserDefaults::instance().setBool("isShowSplash", splashShown);
    engine::ScenePtr scene = TopLayer::createScene();
    game.director().runWithScene(scene);
    return std::dynamic_pointer_cast<TopLayer>(scene->childByTag(TopLayer::kTag));
}

// Began and Ended share touch id 0 and one position, which makes them a single tap without
// movement. No frame runs in here, so the caller has to run one before it can see a new scene.
void tapTitle(TestGame& game) {
    engine::EventDispatcher& input = game.director().eventDispatcher();
    input.dispatchTouch(engine::TouchPhase::Began, 0, {320, 500});
    input.dispatchTouch(engine::TouchPhase::Ended, 0, {320, 500});
}

bool onMenu(TestGame& game) { return MenuLayer::fromScene(game.director().runningSceneRef()) != nullptr; }

}  // namespace

TEST(TopLayerSplash, TheSplashFadesBeforeTheTitleTakesTaps) {
    runGame([](TestGame& game) {
        auto title = openTitle(game, false);
        ASSERT_NE(title, nullptr);
        // Opening the title with the flag at false has already turned it to true, so the next
        // launch goes without the splash. The fallback is false, so the check cannot pass on a
        // missing value.
        EXPECT_TRUE(engine::UserDefaults::instance().getBool("isShowSplash", false));
        EXPECT_EQ(game.logCount("ANDROID"), 1);
        const size_t duringSplash = title->children().size();
        EXPECT_EQ(duringSplash, 1u);  // the splash alone

        game.seconds(1.5);
        // At 1.5 s the splash still covers the screen, and a tap now must not lead to the menu.
        tapTitle(game);
        game.frames(1);
        EXPECT_FALSE(onMenu(game));

        game.seconds(0.3);  // 1.8 s: the splash has gone, the title view is built
        EXPECT_EQ(title->children().size(), 5u);
        tapTitle(game);
        game.frames(1);
        EXPECT_TRUE(onMenu(game));
    });
}

TEST(TopLayerSplash, WithoutASplashTheTitleViewIsThereAtOnceAndTakesTaps) {
    runGame([](TestGame& game) {
        auto title = openTitle(game, true);
        game.frames(1);
        EXPECT_EQ(title->children().size(), 5u);  // badge, two logo layers, start prompt, keyboard focus
        tapTitle(game);
        game.frames(1);
        EXPECT_TRUE(onMenu(game));
    });
}

TEST(TopLayerInput, TwoQuickTapsStartOneSceneChange) {
    runGame([](TestGame& game) {
        auto title = openTitle(game, false);
        // The splash takes up to 1.8 s, and a tap before its end would be ignored.
        game.seconds(1.8);
        // No frame runs between the two taps, so the second one meets a title that is already
        // leaving but still on screen.
        tapTitle(game);
        tapTitle(game);
        EXPECT_TRUE(title->isLeaving());
        game.frames(2);
        EXPECT_TRUE(onMenu(game));
        // onMenu() would also hold after two scene changes; the single log line shows that only
        // one menu was built.
        EXPECT_EQ(game.logCount("MenuInitFin"), 1);
    });
}

TEST(TopLayerInput, TheBackKeyEndsTheAppUnlessAnAlertShows) {
    runGame([](TestGame& game) {
        auto title = openTitle(game, false);
        game.seconds(1.8);
        auto alert = TarviAlert::getInstance();
        alert->showAlert(title.get());
        alert->setText("message", "OK");
        engine::EventDispatcher& input = game.director().eventDispatcher();
        // With the alert up, Back must leave the app running; the same key event ends it at the
        // bottom of this test, once the alert is closed.
        input.dispatchKey(engine::KeyCode::Back, true);
        EXPECT_FALSE(game.director().hasEnded());
        input.dispatchKey(engine::KeyCode::Enter, true);
        EXPECT_FALSE(game.director().hasEnded());
        alert->closeButton()->activate();
        // Enter with the alert gone shows that ending the app hangs on the Back key and not on
        // just any key event.
        input.dispatchKey(engine::KeyCode::Enter, true);
        EXPECT_FALSE(game.director().hasEnded());
        input.dispatchKey(engine::KeyCode::Back, true);
        EXPECT_TRUE(game.director().hasEnded());
    });
}

TEST(TopLayerInput, EnterLeavesAsATapDoesAndClosesAnAlertWithoutLeaving) {
    runGame([](TestGame& game) {
        auto title = openTitle(game, true);
        game.frames(1);
        auto alert = TarviAlert::getInstance();
        alert->showAlert(title.get());
        alert->setText("message", "OK");
        engine::EventDispatcher& input = game.director().eventDispatcher();
        input.dispatchKey(engine::KeyCode::Down, false);  // shows the focus on the alert's button
        input.dispatchKey(engine::KeyCode::Enter, false);
        // While the alert shows, Enter belongs to its button, so the title must not take it as a
        // tap.
        EXPECT_FALSE(title->isLeaving());
        input.dispatchKey(engine::KeyCode::Enter, true);  // presses it
        // An alert without a parent has been taken off the title. The Enter that closed it must
        // not count as a tap on the title as well, hence the next check.
        EXPECT_FALSE(alert->parent());
        EXPECT_FALSE(title->isLeaving());
        input.dispatchKey(engine::KeyCode::Space, false);
        EXPECT_TRUE(title->isLeaving());
        game.frames(1);
        EXPECT_TRUE(onMenu(game));
    });
}

// A page fetches the later screens' files after the title's first frame: a tap
// before they are in waits behind the loading overlay, and the menu comes
// once they arrive; the back key waits with it.
TEST(TopLayerInput, ATapBeforeTheLaterFilesArriveWaitsForThem) {
    runGame([](TestGame& game) {
        engine::arriving::expect();
        auto title = openTitle(game, true);
        game.frames(1);
        tapTitle(game);
        game.seconds(1.0);
        EXPECT_FALSE(onMenu(game));
        EXPECT_TRUE(TarviLoading::getInstance()->isVisibleLoading());
        game.director().eventDispatcher().dispatchKey(engine::KeyCode::Back, true);
        EXPECT_FALSE(game.director().hasEnded());
        tapTitle(game);

        engine::arriving::arrived();
        game.frames(2);
        EXPECT_TRUE(onMenu(game));
        EXPECT_FALSE(TarviLoading::getInstance()->isVisibleLoading());
        EXPECT_EQ(game.logCount("MenuInitFin"), 1);
        EXPECT_TRUE(engine::arriving::allHere());
    });
}

// With less motion asked for, the start prompt glows slowly instead of
// blinking: a quarter of a second in, it has faded a third of its way out
// instead of all of it.
TEST(TopLayerMotion, LessMotionSlowsThePromptsBlinkToAGlow) {
    struct Case {
        bool reduced;
        int lowest, highest;  // the prompt's opacity 0.25 s after the view is built
    } cases[] = {{false, 0, 5}, {true, 160, 180}};
    for (const Case& c : cases) {
        runGame([&c](TestGame& game) {
            Motion::setReduced(c.reduced);
            auto title = openTitle(game, true);
            game.seconds(0.25);
            const int opacity = title->startPrompt()->opacity();
            EXPECT_GE(opacity, c.lowest) << "reduced " << c.reduced;
            EXPECT_LE(opacity, c.highest) << "reduced " << c.reduced;
            Motion::setReduced(false);
        });
    }
}
