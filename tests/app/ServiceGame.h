#pragma once
// The real game headless in a test's own thread against a real pomu-server
// on loopback: a maker who uploads stages through the service's API, frames
// run with the replies delivered as the headless program delivers them, a
// game on a fresh save, and the moves of a player (FIND a stage, clear it).

#include <gtest/gtest.h>
#include <httplib.h>
#include <json/json.h>

#include <functional>
#include <memory>
#include <string>

#include "ProgramRun.h"
#include "ReplyWait.h"
#include "ServiceProcess.h"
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

/// One ball rising at column `px` from row `py`: size 2 dropped at x 320 at
/// once clears it for px 4 and 5 (and some rows of 6).
inline std::string oneBall(int px, int py) {
    return "{\"balls\":[{\"px\":\"" + std::to_string(px) + "\",\"py\":\"" + std::to_string(py) + "\"}]}";
}

/// The service with a maker who uploads stages through the API.
class Service {
public:
    /// Without rate limits: a test uploads more stages in a second than a maker would.
    explicit Service(const programrun::TempDir& dir)
        : process(dir, {"--token-rate", "0", "--address-rate", "0"}), client("127.0.0.1", process.port) {
        httplib::Result player = client.Post("/v1/players", "{\"name\":\"Maker\"}", "application/json");
        if (!player || player->status != 201) return;
        Json::Value made;
        Json::Reader().parse(player->body, made);
        auth = {{"Authorization", "Bearer " + made["token"].asString()}};
    }
    /// Uploads `document` with the proof size 2, x 320, at 0.1; its id (also
    /// when the service holds it already), or "" when refused.
    std::string upload(const std::string& document) {
        Json::Value body;
        body["document"] = document;
        body["proof"]["size"] = 2;
        body["proof"]["x"] = 320;
        body["proof"]["at"] = 0.1;
        httplib::Result made = client.Post("/v1/stages", auth, Json::FastWriter().write(body), "application/json");
        if (!made || (made->status != 201 && made->status != 200)) return "";
        Json::Value reply;
        Json::Reader().parse(made->body, reply);
        return reply["id"].asString();
    }
    /// The stage as the service shows it.
    Json::Value stage(const std::string& id) {
        httplib::Result got = client.Get("/v1/stages/" + id);
        Json::Value reply;
        if (got && got->status == 200) Json::Reader().parse(got->body, reply);
        return reply;
    }

    ServiceProcess process;
    httplib::Client client;
    httplib::Headers auth;
};

/// Runs frames with the replies of the HTTP client delivered in each, as the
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

/// Chooses the largest ball on the running game and lifts the finger at
/// x 320 as soon as the rules take a drop; true when the attempt cleared.
inline bool clearWithTheProof(TestGame& game) {
    auto layer = runningGame(game);
    if (!layer || !stepUntil(game, [&] { return layer->sizeButton(2) != nullptr; })) return false;
    layer->sizeButton(2)->activate();
    if (!stepUntil(game, [&] { return layer->acceptsTouches(); })) return false;
    const engine::Vec2 point(GameLayer::windowX(320), field::window().height / 2);
    engine::EventDispatcher& touches = game.director().eventDispatcher();
    touches.dispatchTouch(engine::TouchPhase::Began, 1, point);
    step(game);
    touches.dispatchTouch(engine::TouchPhase::Ended, 1, point);
    stepUntil(game, [&] { return layer->state() == GameLayer::kStateEnded; }, 30 * 60);
    return layer->isCleared();
}

