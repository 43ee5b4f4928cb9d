// The main menu: its gates on touches and the back key, the shared load
// counter, the error alert, where it places its page by the focus tag, and
// FIND's id typed from a keyboard.

#include <gtest/gtest.h>

#include "engine/event/Events.h"
#include "overlays/TarviAlert.h"
#include "overlays/TarviLoading.h"
#include "screens/find/FindLayer.h"
#include "screens/menu/MenuLayer.h"
#include "services/DataManager.h"
#include "services/NativeCodeLauncher.h"
#include "services/RecordingHost.h"
#include "support/TestGame.h"
#include "text/Utility.h"

namespace {

// The menu is looked up from the running scene after one frame, so callers get the layer that is
// really on screen, or null if there is none. The returned pointer shares ownership: a test that
// wants the menu to go must drop it first.
std::shared_ptr<MenuLayer> openMenu(TestGame& game) {
    game.director().runWithScene(MenuLayer::createScene());
    game.frames(1);
    return MenuLayer::fromScene(game.director().runningSceneRef());
}

// Sends both halves of the key stroke, with false and then with true, as `tapKey` does in the
// stage grid's tests.
void pressBack(TestGame& game) {
    game.director().eventDispatcher().dispatchKey(engine::KeyCode::Back, false);
    game.director().eventDispatcher().dispatchKey(engine::KeyCode::Back, true);
}

}  // namespace

// Each gate is tried closed and then open with the same input, so the overlay is the only thing
// that can make the difference.
TEST(MenuLayerGates, TouchesAndTheBackKeyWaitWhileAnOverlayShows) {
    runGame([](TestGame& game) {
        auto host = std::make_shared<RecordingHost>();
        NativeCodeLauncher::setHost(host);
        auto menu = openMenu(game);
        ASSERT_NE(menu, nullptr);
        // The last call the host recorded must be this one, so the menu may call nothing on the
        // host after sending its opening event.
        const RecordingHost::Call event{"sendEvent", {"Pomu+【メニュー】", "", "", "9999"}};
        EXPECT_EQ(host->calls().back(), event);
        EXPECT_EQ(game.logCount("MenuInitFin"), 1);

        engine::Touch touch;
        EXPECT_TRUE(menu->onTouchBegan(touch));
        menu->setText("message", "OK");
        EXPECT_FALSE(menu->onTouchBegan(touch));
        // The alert has to go before the loading overlay comes up, or the back key below could be
        // held off by either of them.
        TarviAlert::getInstance()->closeButton()->activate();

        TarviLoading::getInstance()->showLoadingWithCallback(menu.get(), nullptr);
        pressBack(game);
        EXPECT_FALSE(game.director().hasEnded());
        TarviLoading::getInstance()->removeLoading();
        game.seconds(0.6);
        // With an alert still up the second press would prove nothing, so the test stops here in
        // that case.
        ASSERT_FALSE(TarviAlert::isVisibleAlert());
        pressBack(game);
        EXPECT_TRUE(game.director().hasEnded());
        NativeCodeLauncher::setHost(nullptr);
    });
}

// Two loads start, so the count goes 2, 1, 0 and only the step to 0 may take the overlay down and
// write the log line. The test shows the overlay itself.
TEST(MenuLayerLoading, TheLastFinishedLoadRemovesAShowingOverlayOnce) {
    runGame([](TestGame& game) {
        auto menu = openMenu(game);
        auto loading = TarviLoading::getInstance();
        menu->startLoading();
        menu->startLoading();
        loading->showLoadingWithCallback(menu.get(), nullptr);
        game.seconds(0.6);

        menu->finishLoading();  // one load still runs
        EXPECT_TRUE(loading->isVisibleLoading());
        menu->finishLoading();
        EXPECT_FALSE(loading->isVisibleLoading());
        EXPECT_EQ(game.logCount("メニュー側ロード完了"), 1);
        menu->finishLoading();  // nothing left to remove
        EXPECT_EQ(game.logCount("メニュー側ロード完了"), 1);
    });
}

TEST(MenuLayerAlert, SetTextShowsAnErrorWithOneButton) {
    runGame([](TestGame& game) {
        auto menu = openMenu(game);
        menu->setText("NO STAGES HERE", "OK");
        auto alert = TarviAlert::getInstance();
        ASSERT_TRUE(TarviAlert::isVisibleAlert());
        // The alert is one shared instance, so its parent tells which screen it was put over.
        EXPECT_EQ(alert->parent(), menu.get());
        EXPECT_EQ(alert->titleLabel()->string(), Utility::getLocalizedString("ERROR"));
        EXPECT_EQ(alert->messageLabel()->string(), "NO STAGES HERE");
        EXPECT_EQ(alert->closeLabel()->string(), "OK");
        EXPECT_TRUE(alert->closeButton()->isVisible());
        EXPECT_FALSE(alert->leftButton()->isVisible());
        alert->closeButton()->activate();
        EXPECT_FALSE(TarviAlert::isVisibleAlert());
        // Closing the error takes away only the alert; the menu's scene keeps running.
        EXPECT_TRUE(MenuLayer::fromScene(game.director().runningSceneRef()));
    });
}

TEST(MenuLayerPages, AStoredFocusShowsItsPageAndOneThatNamesNoPageShowsTheFirst) {
    // The pages are the stage grid (2001), MAKE (2004), the players' stages
    // (2002), FIND (2003), DAILY (2005) and HISTORY (2006): any other stored
    // tag, however it got there, puts the grid on screen and is replaced by
    // 2001 when the menu goes.
    struct Case {
        int stored, shown;
    } cases[] = {{2001, 2001}, {2002, 2002}, {2003, 2003}, {2004, 2004}, {2005, 2005}, {2006, 2006},
                 {2000, 2001}, {1998, 2001}, {2099, 2001}, {0, 2001},    {-2147483647 - 1, 2001}};
    for (const Case& c : cases) {
        runGame([&](TestGame& game) {
            DataManager::getInstance()->setIntData("dataMenuFocus", c.stored);
            auto menu = openMenu(game);
            ASSERT_GE(menu->pages().size(), 6u);
            EXPECT_EQ(menu->pages()[0]->tag(), MenuLayer::kStagePageTag);
            EXPECT_EQ(menu->focusTag(), c.shown) << c.stored;
            for (const auto& page : menu->pages()) {
                const bool shown = page->tag() == c.shown;
                EXPECT_EQ(page->position().x == 0, shown) << c.stored << " page " << page->tag();
                EXPECT_EQ(page->localZOrder(), shown ? 9 : 10) << c.stored;
            }

            DataManager::getInstance()->setIntData("dataMenuFocus", 0);
            menu.reset();
            game.director().replaceScene(engine::Scene::create());
            game.frames(1);
            EXPECT_EQ(DataManager::getInstance()->getIntData("dataMenuFocus", -1), c.shown) << c.stored;
        });
    }
}

TEST(MenuLayerPages, SwipesAndTabsTurnThePagesAndASwipeTapsNoTile) {
    runGame([](TestGame& game) {
        NativeCodeLauncher::setHost(std::make_shared<RecordingHost>());
        auto menu = openMenu(game);
        ASSERT_GE(menu->pages().size(), 6u);
        engine::EventDispatcher& touches = game.director().eventDispatcher();
        // A finger from (x0, y) to (x1, y + dy) on the 640 × 1136 window: over
        // the grid's first row, or above the other pages' buttons (which take
        // a touch that starts on them).
        auto swipe = [&](float x0, float x1, float dy) {
            const float y = menu->focusTag() == MenuLayer::kStagePageTag ? 850 : 1080;
            touches.dispatchTouch(engine::TouchPhase::Began, 1, {x0, y});
            touches.dispatchTouch(engine::TouchPhase::Moved, 1, {(x0 + x1) / 2, y + dy / 2});
            touches.dispatchTouch(engine::TouchPhase::Ended, 1, {x1, y + dy});
            game.frames(2);
            // Without a stage service the players' page says so once shown: closed here.
            if (TarviAlert::isVisibleAlert()) TarviAlert::getInstance()->closeButton()->activate();
        };
        struct Step {
            float x0, x1, dy;
            int shown;
        } steps[] = {
            {400, 100, 0, 2004},   // leftwards: the next page
            {400, 100, 20, 2002},  // mostly sideways still turns
            {400, 100, 0, 2003},
            {400, 100, 0, 2005},
            {400, 100, 0, 2006},
            {400, 100, 0, 2006},   // the last page stays
            {100, 400, 0, 2005},   // rightwards: the page before
            {300, 250, 0, 2005},   // too short
            {100, 300, 150, 2005}, // too steep
            {100, 400, 0, 2003},
            {100, 400, 0, 2002},
            {100, 400, 0, 2004},
            {100, 400, 0, 2001},
        };
        for (const Step& s : steps) {
            swipe(s.x0, s.x1, s.dy);
            EXPECT_EQ(menu->focusTag(), s.shown) << s.x0 << " -> " << s.x1;
        }
        // The swipes across the grid's first row started nothing there.
        auto grid = menu->pages()[0];
        EXPECT_FALSE(grid->isScheduled("moveToGame"));
        menu->tabOf(2003)->activate();
        EXPECT_EQ(menu->focusTag(), 2003);
        EXPECT_FLOAT_EQ(menu->pages()[3]->position().x, 0);
        EXPECT_NE(menu->pages()[0]->position().x, 0);
        NativeCodeLauncher::setHost(nullptr);
    });
}

TEST(MenuFind, TheKeyboardTypesAnIdAsThePadReadsIt) {
    runGame([](TestGame& game) {
        auto menu = openMenu(game);
        ASSERT_NE(menu, nullptr);
        auto find = std::dynamic_pointer_cast<FindLayer>(menu->childByTag(FindLayer::kTag));
        ASSERT_NE(find, nullptr);
        auto type = [&](engine::KeyCode key) {
            game.director().eventDispatcher().dispatchKey(key, false);
            game.director().eventDispatcher().dispatchKey(key, true);
        };
        using engine::KeyCode;
        type(KeyCode::LetterA);
        EXPECT_EQ(find->typed(), "") << "another page shows";
        menu->tabOf(FindLayer::kTag)->activate();
        ASSERT_TRUE(find->isShownPage());
        // O reads as 0, I and L as 1, U is no character of an id; Delete takes
        // the last one back; a ninth is not taken.
        for (KeyCode key : {KeyCode::Digit7, KeyCode::LetterK, KeyCode::LetterO, KeyCode::LetterI, KeyCode::LetterL,
                            KeyCode::LetterU, KeyCode::LetterZ, KeyCode::Delete, KeyCode::LetterP, KeyCode::Digit2,
                            KeyCode::LetterX, KeyCode::LetterQ})
            type(key);
        EXPECT_EQ(find->typed(), "7K011P2X");
        EXPECT_TRUE(find->playButton()->isEnabled());
    });
}
