// The main menu: its gates on touches and the back key, the shared load
// counter, the error alert, and where it places its page by the focus tag.

#include <gtest/gtest.h>

#include "engine/event/Events.h"
#include "overlays/TarviAlert.h"
#include "overlays/TarviLoading.h"
#include "screens/menu/MenuLayer.h"
#include "services/DataManager.h"
#include "services/NativeCodeLauncher.h"
#include "services/RecordingHost.h"
#include "support/TestGame.h"
#include "text/Utility.h"

namespace {

std::shared_ptr<MenuLayer> openMenu(TestGame& game) {
    game.director().runWithScene(MenuLayer::createScene());
    game.frames(1);
    return MenuLayer::fromScene(game.director().runningSceneRef());
}

void pressBack(TestGame& game) {
    game.director().eventDispatcher().dispatchKey(engine::KeyCode::Back, false);
    game.director().eventDispatcher().dispatchKey(engine::KeyCode::Back, true);
}

}  // namespace

TEST(MenuLayerGates, TouchesAndTheBackKeyWaitWhileAnOverlayShows) {
    runGame([](TestGame& game) {
        auto host = std::make_shared<RecordingHost>();
        NativeCodeLauncher::setHost(host);
        auto menu = openMenu(game);
        ASSERT_NE(menu, nullptr);
        const RecordingHost::Call event{"sendEvent", {"Pomu+【メニュー】", "", "", "9999"}};
        EXPECT_EQ(host->calls().back(), event);
        EXPECT_EQ(game.logCount("MenuInitFin"), 1);

        engine::Touch touch;
        EXPECT_TRUE(menu->onTouchBegan(touch));
        menu->setText("message", "OK");
        EXPECT_FALSE(menu->onTouchBegan(touch));
        TarviAlert::getInstance()->closeButton()->activate();

        TarviLoading::getInstance()->showLoadingWithCallback(menu.get(), nullptr);
        pressBack(game);
        EXPECT_FALSE(game.director().hasEnded());
        TarviLoading::getInstance()->removeLoading();
        game.seconds(0.6);
        ASSERT_FALSE(TarviAlert::isVisibleAlert());
        pressBack(game);
        EXPECT_TRUE(game.director().hasEnded());
        NativeCodeLauncher::setHost(nullptr);
    });
}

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
        EXPECT_EQ(alert->parent(), menu.get());
        EXPECT_EQ(alert->titleLabel()->string(), Utility::getLocalizedString("ERROR"));
        EXPECT_EQ(alert->messageLabel()->string(), "NO STAGES HERE");
        EXPECT_EQ(alert->closeLabel()->string(), "OK");
        EXPECT_TRUE(alert->closeButton()->isVisible());
        EXPECT_FALSE(alert->leftButton()->isVisible());
        alert->closeButton()->activate();
        EXPECT_FALSE(TarviAlert::isVisibleAlert());
        EXPECT_TRUE(MenuLayer::fromScene(game.director().runningSceneRef()));
    });
}

TEST(MenuLayerPages, AStoredFocusShowsItsPageAndOneThatNamesNoPageShowsTheFirst) {
    // The pages are the stage grid (2001), the players' stages (2002) and
    // FIND (2003): any other stored tag, however it got there, puts the grid
    // on screen and is replaced by 2001 when the menu goes.
    struct Case {
        int stored, shown;
    } cases[] = {{2001, 2001}, {2002, 2002}, {2003, 2003}, {2000, 2001},
                 {1998, 2001}, {2004, 2001}, {0, 2001},    {-2147483647 - 1, 2001}};
    for (const Case& c : cases) {
        runGame([&](TestGame& game) {
            DataManager::getInstance()->setIntData("dataMenuFocus", c.stored);
            auto menu = openMenu(game);
            ASSERT_EQ(menu->pages().size(), 3u);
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
