#pragma once
// The real game headless in a test's own thread against a real pomu-server
// on loopback (its maker in ServiceMaker.h): frames run with the replies
// delivered as the headless program delivers them, a game on a fresh save,
// and the moves of a player (FIND a stage, a drop made by touch).

#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <memory>
#include <string>

#include "ReplyWait.h"
#include "ServiceMaker.h"
#include "engine/scene/Director.h"
#include "layout/FieldLayout.h"
#include "navigation/Navigation.h"
#include "screens/find/FindLayer.h"
#include "screens/game/GameLayer.h"
#include "screens/menu/MenuLayer.h"
#include "services/NativeCodeLauncher.h"
#include "services/RecordingHost.h"
#include "services/Settings.h"
#include "support/TestGame.h"

/// headless program does.
inline void step(TestGame& game, int frames = 1) {
    for (int i = 0; i < frames; ++i) {
        deliverPendingReplies(std::chrono::seconds(20));
        game.director().stepFrame();
    }
}

inline bool stepUntil(TestGame& game, const std::function<bool()>& done, int limit = 600) {
    for (int i = 0; i < limit && !done(); ++i) step(game);
    return done();
}

/// A game on a fresh save against the service at `base`.
inline void onFreshSave(const std::string& base, const std::function<void(TestGame&, RecordingHost&)>& body) {
    runGame([&](TestGame& game) {
        auto host = std::make_shared<RecordingHost>();
        NativeCodeLauncher::setHost(host);
        std::string why;
        Settings::instance().resetToDefaults();
        ASSERT_TRUE(Settings::instance().setStageServiceUrl(base, why)) << why;
        body(game, *host);
        NativeCodeLauncher::setHost(nullptr);
    });
}

inline std::shared_ptr<MenuLayer> openMenu(TestGame& game) {
    Navigation::toMenu();
    step(game, 2);
    return MenuLayer::fromScene(game.director().runningSceneRef());
}

inline std::shared_ptr<GameLayer> runningGame(TestGame& game) { return GameLayer::fromScene(game.director().runningSceneRef()); }

/// Types `id` on the FIND page's pad and presses play.
inline void findAndPlay(TestGame& game, const std::string& id) {
    auto menu = openMenu(game);
    ASSERT_TRUE(menu);
    menu->tabOf(FindLayer::kTag)->activate();
    auto find = std::dynamic_pointer_cast<FindLayer>(menu->childByTag(FindLayer::kTag));
    ASSERT_TRUE(find);
    EXPECT_TRUE(find->isShownPage());
    for (char c : id) {
        ASSERT_TRUE(find->padKey(c)) << c;
        find->padKey(c)->activate();
    }
    EXPECT_EQ(find->typed(), id);
    find->playButton()->activate();
}

/// Chooses ball size `size` on the running game, puts the finger down at
/// field x `x` as soon as the rules take a drop and lifts it `heldFrames`
/// later; true when the attempt cleared.
inline bool dropOnRunningGame(TestGame& game, int size, float x, int heldFrames) {
    auto layer = runningGame(game);
    if (!layer || !stepUntil(game, [&] { return layer->sizeButton(size) != nullptr; })) return false;
    layer->sizeButton(size)->activate();
    if (!stepUntil(game, [&] { return layer->acceptsTouches(); })) return false;
    const engine::Vec2 point(GameLayer::windowX(x), field::window().height / 2);
    engine::EventDispatcher& touches = game.director().eventDispatcher();
    touches.dispatchTouch(engine::TouchPhase::Began, 1, point);
    step(game, heldFrames);
    touches.dispatchTouch(engine::TouchPhase::Ended, 1, point);
    stepUntil(game, [&] { return layer->state() == GameLayer::kStateEnded; }, 30 * 60);
    return layer->isCleared();
}

/// The largest ball lifted at x 320 a frame after it is taken: the proof
/// ServiceMaker's stages are uploaded with; true when the attempt cleared.
inline bool clearWithTheProof(TestGame& game) { return dropOnRunningGame(game, 2, 320, 1); }
