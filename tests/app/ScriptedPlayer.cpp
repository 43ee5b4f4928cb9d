// The scripted player: a headless game set up as pomu-plus --headless sets
// itself up, driven frame by frame.

#include "ScriptedPlayer.h"

#include <algorithm>
#include <filesystem>
#include <memory>
#include <thread>

#include "ReplayFeeder.h"
#include "ReplyWait.h"
#include "engine/base/Log.h"
#include "engine/io/FileUtils.h"
#include "engine/io/UserDefaults.h"
#include "engine/platform/Application.h"
#include "engine/platform/Platform.h"
#include "engine/scene/Director.h"
#include "navigation/Navigation.h"
#include "overlays/TarviAlert.h"
#include "screens/game/GameLayer.h"
#include "screens/game/ResultLayer.h"
#include "screens/game/StageSimulation.h"
#include "screens/menu/MenuLayer.h"
#include "screens/stages/StageLayer.h"
#include "screens/title/TopLayer.h"
#include "services/DataManager.h"
#include "services/NativeCodeLauncher.h"
#include "services/RecordingHost.h"
#include "services/Settings.h"
#include "services/Trace.h"
#include "startup/AppDelegate.h"

namespace {

/// One drop to try: where (field x) and how many frames after the choice.
struct Drop {
    float x;
    int wait;
};

/// Drops tried in order until one clears: the middle first, then outwards.
std::vector<Drop> dropsToTry() {
    std::vector<Drop> drops;
    for (int wait : {0, 40, 80})
        for (float x : {320.f, 288.f, 352.f, 256.f, 384.f, 192.f, 448.f, 128.f, 512.f})
            drops.push_back({x, wait});
    return drops;
}

/// `drops` with the first one that the stage tool's simulation clears on
/// built-in stage `stage` moved to the front (the live game may still differ,
/// so the others stay as fallbacks).
std::vector<Drop> simulatedWinnerFirst(int stage, std::vector<Drop> drops) {
    std::thread simulation([&] {
        HeadlessGameOptions options;
        options.resourceDir = POMU_RESOURCE_DIR;
        HeadlessGame game(options);
        for (size_t i = 0; i < drops.size(); ++i) {
            SimulationRequest request;
            request.source.kind = StageSource::Kind::Builtin;
            request.source.stage = stage;
            request.sizeTag = 2;
            request.x = drops[i].x;
            request.at = (drops[i].wait + 2) / 60.0;  // the tap after the wait: down, then up a frame later
            request.limit = 60;
            if (simulateAttempt(game, request).result == SimulationOutcome::Result::Cleared) {
                std::rotate(drops.begin(), drops.begin() + static_cast<long>(i), drops.begin() + static_cast<long>(i) + 1);
                return;
            }
        }
    });
    simulation.join();
    return drops;
}

engine::Vec2 centreOnScreen(const engine::Node& node) {
    const engine::Size size = node.contentSize();
    return node.convertToWorldSpace({size.width / 2, size.height / 2});
}

/// The game, its input log and the frame loop.
class Driver {
public:
    Driver(const PlaySetup& setup, const std::string& dataDir) {
        engine::setLogToStderr(false);
        engine::FileUtils::instance().setSearchPaths({std::string(POMU_RESOURCE_DIR) + "/"});
        engine::FileUtils::instance().setWritablePath(dataDir);
        engine::UserDefaults::reset();
        Settings::instance().resetToDefaults();
        std::string why;
        if (!setup.serverBase.empty()) Settings::instance().setServerBaseUrl(setup.serverBase, why);
        engine::setLanguage("en");
        NativeCodeLauncher::setHost(std::make_shared<RecordingHost>());
        trace::setSink([this](const Json::Value& event) {
            Json::Value line = event;
            line["frame"] = Json::UInt64(director().frameCount());
            played.trace.push_back(line);
        });
        engine::HeadlessPlatformOptions headless;
        headless.render = false;
        headless.wallClockStart = setup.clock;
        director().setPlatform(engine::createHeadlessPlatform(headless));
    }
    ~Driver() {
        engine::Director::reset();
        trace::setSink(nullptr);
        NativeCodeLauncher::setHost(nullptr);
        engine::setLanguage("");
    }

    engine::Director& director() { return engine::Director::instance(); }

    /// Feeds `event` into the frame that runs next, as --replay does.
    void send(ReplayEvent event) {
        event.frame = director().frameCount();
        applyReplayEvent(event, *director().platform());
        played.input.push_back(event);
    }
    void touch(engine::TouchPhase phase, engine::Vec2 at) {
        ReplayEvent event;
        event.kind = ReplayEvent::Kind::Touch;
        event.phase = phase;
        event.location = at;
        send(event);
    }
    /// A finger down and up one frame apart.
    void tap(engine::Vec2 at) {
        touch(engine::TouchPhase::Began, at);
        step();
        touch(engine::TouchPhase::Ended, at);
        step();
    }
    /// Runs frames as the headless program does (replies waited for).
    void step(int frames = 1) {
        for (int i = 0; i < frames; ++i) {
            deliverPendingReplies();
            director().stepFrame();
        }
    }
    /// Runs frames until `done` holds; false after `limit` frames.
    bool stepUntil(const std::function<bool()>& done, int limit) {
        for (int i = 0; i < limit; ++i) {
            if (done()) return true;
            step();
        }
        return done();
    }
    std::shared_ptr<GameLayer> game() { return GameLayer::fromScene(director().runningSceneRef()); }

    /// Fails the script with `why`; false, for `return fail(...)`.
    bool fail(const std::string& why) {
        if (played.error.empty())
            played.error = why + " (at frame " + std::to_string(director().frameCount()) + ")";
        return false;
    }

    /// Clears stage `stage` of the running game screen: chooses the largest
    /// ball and tries drops, retrying after each loss. On a clear, waits for
    /// the result's main button (next).
    bool clearStage(int stage) {
        // Stages 3 to 50 come from level files: ask the simulation first.
        const std::vector<Drop> drops =
            stage >= 3 && stage <= 50 ? simulatedWinnerFirst(stage, dropsToTry()) : dropsToTry();
        for (const Drop& drop : drops) {
            std::shared_ptr<GameLayer> layer;
            const bool choosing = stepUntil(
                [&] {
                    layer = game();
                    return layer && layer->stageNumber() == stage && layer->state() != GameLayer::kStateRunning &&
                           !TarviAlert::isVisibleAlert() &&
                           layer->sizeButton(2) && layer->sizeButton(2)->isVisibleInTree() &&
                           layer->sizeButton(2)->isEnabled();
                },
                60 * 10);
            if (!choosing) {
                layer = game();
                return fail("stage " + std::to_string(stage) + " shows no ball-size choice" +
                            (layer ? " (on stage " + std::to_string(layer->stageNumber()) + ", state " +
                                         std::to_string(layer->state()) + ")"
                                   : ""));
            }
            step(10);  // the choice shows for a moment before the player taps
            const int finished = layer->attemptsFinished();
            tap(centreOnScreen(*layer->sizeButton(2)));
            step(drop.wait);
            if (!stepUntil([&] { return layer->ballInHand() && layer->acceptsTouches(); }, 60 * 5))
                return fail("stage " + std::to_string(stage) + " takes no drop");
            const engine::Vec2 at{GameLayer::windowX(drop.x), director().winSize().height / 2};
            tap(at);
            if (!stepUntil([&] { return layer->attemptsFinished() > finished; }, 60 * 60))
                return fail("stage " + std::to_string(stage) + " did not end");
            ResultLayer* result = layer->resultLayer();
            if (!stepUntil([&] { return result->isVisible(); }, 60 * 5))
                return fail("stage " + std::to_string(stage) + " shows no result");
            step(30);
            const bool cleared = layer->isCleared();
            // Next after a clear (none after the last stage), retry after a loss.
            if (result->mainButton()->isVisibleInTree()) tap(centreOnScreen(*result->mainButton()));
            if (cleared) return true;
        }
        return fail("no drop clears stage " + std::to_string(stage));
    }

    PlayedGame played;
};

/// Runs `script` on a thread of its own (every engine and game singleton is
/// per thread, so it starts fresh), in a data directory of its own.
PlayedGame playOnThread(const PlaySetup& setup, const std::function<void(Driver&)>& script) {
    PlayedGame played;
    std::thread thread([&] {
        char pattern[] = "/tmp/pomu-g3-play-XXXXXX";
        const std::string dataDir = std::string(mkdtemp(pattern)) + "/";
        {
            Driver driver(setup, dataDir);
            AppDelegate app;
            const int stage = setup.firstStage;
            app.setFirstSceneFactory(
                [stage] { return Navigation::firstScene(stage); });
            app.applicationDidFinishLaunching();
            script(driver);
            driver.played.frames = driver.director().frameCount();
            for (const engine::Value& v : DataManager::getInstance()->getStageData())
                driver.played.cleared.push_back(v.asInt());
            played = std::move(driver.played);
        }
        std::error_code ec;
        std::filesystem::remove_all(dataDir, ec);
    });
    thread.join();
    return played;
}

}  // namespace

PlayedGame playTutorialToStageFive(const PlaySetup& setup) {
    return playOnThread(setup, [](Driver& d) {
        auto title = [&] {
            engine::Scene* scene = d.director().runningScene();
            return scene ? std::dynamic_pointer_cast<TopLayer>(scene->childByTag(TopLayer::kTag)) : nullptr;
        };
        if (!d.stepUntil([&] { return title() && title()->children().size() > 1; }, 60 * 5)) {
            d.fail("the title view never showed");
            return;
        }
        d.step(20);
        d.tap({320, 400});
        std::shared_ptr<MenuLayer> menu;
        if (!d.stepUntil([&] { return (menu = MenuLayer::fromScene(d.director().runningSceneRef())) != nullptr; },
                         60)) {
            d.fail("the title did not lead to the menu");
            return;
        }
        d.step(20);
        auto* page = dynamic_cast<StageLayer*>(menu->childByTag(MenuLayer::kStagePageTag).get());
        if (!page || !page->tileFor(1)) {
            d.fail("the menu shows no tile 1");
            return;
        }
        d.tap(centreOnScreen(*page->tileFor(1)));
        menu.reset();
        for (int stage = 1; stage <= 4; ++stage) {
            if (!d.clearStage(stage)) return;
        }
        std::shared_ptr<GameLayer> five;
        const bool onFive = d.stepUntil(
            [&] {
                five = d.game();
                return five && !five->isGameTutorial() && five->stageNumber() == 5 && five->sizeButton(0) &&
                       five->sizeButton(0)->isVisibleInTree();
            },
            60 * 5);
        if (!onFive) {
            d.fail("next after stage 4 did not open stage 5");
            return;
        }
        d.step(10);
        d.tap(centreOnScreen(*five->sizeButton(0)));
        d.step(10);
    });
}

PlayedGame playAdditionalStage(const PlaySetup& setup) {
    return playOnThread(setup, [&setup](Driver& d) {
        if (d.clearStage(setup.firstStage)) d.step(10);
    });
}
