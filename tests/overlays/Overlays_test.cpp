// The alert's two forms, its buttons and input gate, and the loading
// overlay's 0.5 s minimum and 30 s maximum.

#include <gtest/gtest.h>

#include "engine/platform/Platform.h"
#include "overlays/TarviAlert.h"
#include "overlays/TarviLoading.h"
#include "services/Trace.h"
#include "support/TestGame.h"

namespace {

// Adds the fixture pictures to the search path. The alert tests run with it; the loading tests use
// the default options.
TestGameOptions withPictures() {
    TestGameOptions options;
    options.searchLast = {std::string(POMU_TEST_FIXTURES) + "/ui/pictures/"};
    return options;
}

// Runs one frame after handing over the scene, so the director has taken it up before a test
// attaches an overlay to it.
engine::ScenePtr runningScene(TestGame& game) {
    engine::ScenePtr scene = engine::Scene::create();
    game.director().runWithScene(scene);
    game.frames(1);
    return scene;
}

// A finger down and up on the middle of `node`.
void tap(TestGame& game, engine::Node& node) {
    const engine::Size size = node.contentSize();
    // The middle is taken in the node's own coordinates and then converted, so the tap still lands
    // when a parent is moved or scaled. The events go in through the platform and so take the
    // route of real input, unlike a direct pushBtn() call.
    const engine::Vec2 at = node.convertToWorldSpace({size.width / 2, size.height / 2});
    engine::InputEvent event;
    event.kind = engine::InputEvent::Kind::Touch;
    event.location = at;
    event.phase = engine::TouchPhase::Began;
    game.director().platform()->injectEvent(event);
    event.phase = engine::TouchPhase::Ended;
    game.director().platform()->injectEvent(event);
    game.frames(1);
}

}  // namespace

TEST(TarviAlert, ButtonsReportTheirTagAndCloseTheAlert) {
    struct Case {
        bool twoButtons;
        // A pointer to the getter, not to a button, because the table is built before the game and
        // its alert exist.
        engine::MenuItem* (TarviAlert::*button)() const;
        int tag;
    };
    const Case cases[] = {
        {true, &TarviAlert::leftButton, 0},
        {true, &TarviAlert::rightButton, 1},
        {false, &TarviAlert::closeButton, 2},
    };
    for (const Case& c : cases) {
        runGame([&](TestGame& game) {
            engine::ScenePtr scene = runningScene(game);
            auto alert = TarviAlert::getInstance();
            std::vector<int> pressed;
            EXPECT_TRUE(alert->showAlert(scene.get()));
            alert->setTitle("Review");
            if (c.twoButtons) {
                alert->setText("Rate us?", "No", "Yes");
            } else {
                alert->setText("Network error", "OK");
            }
            alert->setCallback([&](int tag) {
                EXPECT_TRUE(alert->parent());  // still attached while the handler runs
                pressed.push_back(tag);
            });
            game.frames(1);
            EXPECT_TRUE(TarviAlert::isVisibleAlert());
            EXPECT_EQ(alert->leftButton()->isVisible(), c.twoButtons);
            EXPECT_EQ(alert->rightButton()->isEnabled(), c.twoButtons);
            EXPECT_EQ(alert->verticalBar()->isVisible(), c.twoButtons);
            EXPECT_EQ(alert->closeButton()->isVisible(), !c.twoButtons);
            EXPECT_EQ(alert->closeButton()->isEnabled(), !c.twoButtons);

            // The getter is called through the raw pointer, as shared_ptr has no ->* operator; the
            // outer star then dereferences the button it returns.
            tap(game, *(alert.get()->*c.button)());
            EXPECT_EQ(pressed, std::vector<int>{c.tag});
            EXPECT_FALSE(alert->parent());
            EXPECT_FALSE(TarviAlert::isVisibleAlert());

            // Shown again, the old handler is gone.
            alert->showAlert(scene.get());
            game.frames(1);
            // Presses the button directly, without input dispatch. The handler from the first
            // showing would add a second entry, so a count still at 1 shows that closing dropped
            // it.
            alert->pushBtn(*(alert.get()->*c.button)());
            EXPECT_EQ(pressed.size(), 1u);
        }, withPictures());
    }
}

TEST(TarviAlert, ASecondShowIsRefusedAndTheScaleUndoesTheHostsOwn) {
    TestGameOptions options = withPictures();
    options.frame = {640, 960};
    runGame([](TestGame& game) {
        game.director().setDesignResolution({640, 960}, engine::ResolutionPolicy::ExactFit);
        engine::ScenePtr scene = runningScene(game);
        auto host = engine::Layer::create();
        host->setScale(960.0f / 1136);
        scene->addChild(host);
        auto alert = TarviAlert::getInstance();
        EXPECT_TRUE(alert->showAlert(host.get()));
        // Asking with another parent must not move the alert: it stays on the first host, which
        // still has exactly one child.
        EXPECT_FALSE(alert->showAlert(scene.get()));
        EXPECT_EQ(alert->parent(), host.get());
        EXPECT_EQ(host->children().size(), 1u);
        EXPECT_FLOAT_EQ(alert->scaleX(), 1.0f);
        EXPECT_EQ(alert->localZOrder(), 9999999);
    }, options);
}

TEST(TarviAlert, AHandlerThatSetsACallbackRunsSafelyAndTheCallbackIsCleared) {
    runGame([](TestGame& game) {
        engine::ScenePtr scene = runningScene(game);
        auto alert = TarviAlert::getInstance();
        int calls = 0;
        alert->showAlert(scene.get());
        alert->setText("m", "OK");
        alert->setCallback([&](int) {
            ++calls;
            // Replaces the callback while that very callback is running, so the alert must not
            // destroy the function it is executing. The new one is dropped when the press ends:
            // had it survived, the second press would bring the count to 101 instead of 1.
            alert->setCallback([&](int) { calls += 100; });
        });
        alert->pushBtn(*alert->closeButton());
        alert->showAlert(scene.get());
        alert->pushBtn(*alert->closeButton());
        EXPECT_EQ(calls, 1);
    }, withPictures());
}

TEST(TarviAlert, SettingTheTextIsTraced) {
    runGame([](TestGame& game) {
        engine::ScenePtr scene = runningScene(game);
        std::vector<Json::Value> events;
        trace::setSink([&](const Json::Value& e) { events.push_back(e); });
        auto alert = TarviAlert::getInstance();
        alert->showAlert(scene.get());
        alert->setTitle("Error");
        alert->setText("No network", "OK");
        alert->setText("Review?", "No", "Yes");
        // The sink is global and refers to the local list, so it is removed before that list goes
        // out of scope.
        trace::setSink(nullptr);
        // Only the two setText() calls are traced; showing the alert and setting its title add no
        // event, and the title travels with the next text.
        ASSERT_EQ(events.size(), 2u);
        EXPECT_EQ(events[0]["event"], "alert");
        EXPECT_EQ(events[0]["title"], "Error");
        EXPECT_EQ(events[0]["message"], "No network");
        EXPECT_EQ(events[0]["buttons"].size(), 1u);
        EXPECT_EQ(events[0]["buttons"][0], "OK");
        // The buttons are traced from left to right, the reverse of the argument order:
        // setText("Review?", "No", "Yes") puts "Yes" on the left.
        EXPECT_EQ(events[1]["buttons"][0], "Yes");  // left (tag 0) first
        EXPECT_EQ(events[1]["buttons"][1], "No");
    }, withPictures());
}

TEST(TarviLoading, ShownBetweenHalfASecondAndThirtySeconds) {
    struct Case {
        double removeAt;  // seconds after showing; < 0: never
        double goneAt;
        const char* line;
    };
    // One row for each way the overlay ends, told apart by its log line. Removal asked for at 0.1
    // s waits until 0.5 s, at 0.7 s it happens at once, and with no request the overlay goes by
    // itself at 30 s.
    const Case cases[] = {
        {0.1, 0.5, "ローディング消去A"},
        {0.7, 0.7, "ローディング消去C"},
        {-1, 30, "ローディング消去B"},
    };
    for (const Case& c : cases) {
        runGame([&](TestGame& game) {
            engine::ScenePtr scene = runningScene(game);
            auto loading = TarviLoading::getInstance();
            std::vector<int> reported;
            ASSERT_TRUE(loading->showLoadingWithCallback(scene.get(), [&](int v) { reported.push_back(v); }));
            // A second show is refused while the first is up. Its callback would report -1, so the
            // final check for a single 1 also proves that it was never taken on.
            EXPECT_FALSE(loading->showLoadingWithCallback(scene.get(), [&](int) { reported.push_back(-1); }));
            EXPECT_TRUE(TarviAlert::isVisibleAlert());  // the loading overlay alone gates input

            double elapsed = 0;
            // Takes a time since showing and runs only the difference: after runTo(0.1),
            // runTo(0.45) runs 0.35 s. Times must therefore not go backwards.
            auto runTo = [&](double t) {
                game.seconds(t - elapsed);
                elapsed = t;
            };
            if (c.removeAt >= 0) {
                runTo(c.removeAt);
                loading->removeLoading();
                // Checked without a frame in between. In the 0.1 s row the overlay must still be
                // there; in the 0.7 s row removeLoading() itself must have taken it down.
                EXPECT_EQ(loading->isVisibleLoading(), c.removeAt < c.goneAt) << c.line;
            }
            // Skipped for the 0.7 s row, where the overlay is already gone. The others are checked
            // 0.05 s before and after the expected moment, which leaves room for the length of a
            // frame.
            if (c.goneAt > elapsed + 0.05) {
                runTo(c.goneAt - 0.05);
                EXPECT_TRUE(loading->isVisibleLoading()) << c.line;
            }
            runTo(c.goneAt + 0.05);
            EXPECT_FALSE(loading->isVisibleLoading()) << c.line;
            EXPECT_FALSE(TarviAlert::isVisibleAlert());
            EXPECT_EQ(game.logCount(c.line), 1);
            EXPECT_EQ(reported, std::vector<int>{1});

            // A late request changes nothing.
            loading->removeLoading();
            // Another second of frames would bring out a timer left running or a second report
            // caused by the late request.
            runTo(c.goneAt + 1);
            EXPECT_EQ(reported.size(), 1u);
            EXPECT_EQ(game.logCount(c.line), 1);
        });
    }
}

TEST(TarviLoading, ShowingAgainStartsAFreshMinimum) {
    runGame([](TestGame& game) {
        engine::ScenePtr scene = runningScene(game);
        auto loading = TarviLoading::getInstance();
        // No callback is given here, so both ways of closing must also work without one.
        loading->showLoadingWithCallback(scene.get(), nullptr);
        game.seconds(1);
        loading->removeLoading();
        ASSERT_FALSE(loading->isVisibleLoading());

        loading->showLoadingWithCallback(scene.get(), nullptr);
        game.seconds(0.2);
        // This is 1.2 s after the first showing but only 0.2 s after the second. The overlay
        // staying up proves that the half second counts from the latest showing.
        loading->removeLoading();
        EXPECT_TRUE(loading->isVisibleLoading());
        // Brings the second showing to 0.6 s, just past its minimum, so the waiting removal has
        // taken effect.
        game.seconds(0.4);
        EXPECT_FALSE(loading->isVisibleLoading());
        // One line of each kind: the first showing closed at once, the second after its wait.
        EXPECT_EQ(game.logCount("ローディング消去A"), 1);
        EXPECT_EQ(game.logCount("ローディング消去C"), 1);
    });
}
