#pragma once
// The whole game as a player starts it, for the bad-input table: on a thread
// of its own (every engine and game singleton starts anew), a headless
// director on the virtual clock, a temporary folder holding the data
// directory, the packed resources (or a copy a row has broken) on the search
// path, the real application delegate opening the title scene, and the trace
// and log lines collected to tell what the player saw.

#include <gtest/gtest.h>
#include <json/value.h>
#include <stdlib.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "engine/base/Clock.h"
#include "engine/base/Log.h"
#include "engine/event/Events.h"
#include "engine/io/FileUtils.h"
#include "engine/io/UserDefaults.h"
#include "engine/net/HttpClient.h"
#include "engine/platform/Platform.h"
#include "engine/scene/Director.h"
#include "navigation/Navigation.h"
#include "overlays/TarviAlert.h"
#include "screens/game/GameLayer.h"
#include "screens/menu/MenuLayer.h"
#include "screens/stages/StageLayer.h"
#include "screens/title/TopLayer.h"
#include "services/DataManager.h"
#include "services/NativeCodeLauncher.h"
#include "services/RecordingHost.h"
#include "services/Settings.h"
#include "services/Trace.h"
#include "startup/AppDelegate.h"
#include "support/WholeGrid.h"

namespace fs = std::filesystem;

/// A temporary folder removed with its contents at the end of the scope.
struct ScratchDir {
    ScratchDir() {
        char pattern[] = "/tmp/pomu-hi-XXXXXX";
        path = mkdtemp(pattern);
    }
    ~ScratchDir() {
        std::error_code ec;
        // A row may have taken the write permission away.
        fs::permissions(path / "data", fs::perms::owner_all, fs::perm_options::add, ec);
        fs::remove_all(path, ec);
    }
    ScratchDir(const ScratchDir&) = delete;
    ScratchDir& operator=(const ScratchDir&) = delete;
    fs::path path;
};

/// The whole content of a file ("" when it cannot be read).
inline std::string readFile(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

/// Writes `text` as the whole file, creating its folder.
inline void writeFile(const fs::path& path, const std::string& text) {
    fs::create_directories(path.parent_path());
    std::ofstream(path, std::ios::binary) << text;
}

/// A copy of the packed resources that a row may break (delete or replace files in).
inline fs::path copyOfResources(const ScratchDir& scratch) {
    const fs::path copy = scratch.path / "Resources";
    fs::copy(POMU_RESOURCE_DIR, copy, fs::copy_options::recursive);
    return copy;
}

struct LaunchOptions {
    /// The resources folder on the search path.
    fs::path resources = POMU_RESOURCE_DIR;
    /// The writable directory; "" for "data" inside the scratch folder.
    fs::path dataDir;
    /// The stage server's base URL; "" for the bundled stages.
    std::string server;
    /// The sibling game counts as installed (so the grid may ask the server).
    bool sibling = false;
};

class LaunchedGame {
public:
    LaunchedGame(const ScratchDir& scratch, const LaunchOptions& options)
        : dataDir(options.dataDir.empty() ? scratch.path / "data" : options.dataDir) {
        engine::setLogToStderr(false);
        logSink_ = engine::addLogSink([this](const std::string& line) { logLines.push_back(line); });
        trace::setSink([this](const Json::Value& event) { events.push_back(event); });

        engine::FileUtils::instance().setSearchPaths({options.resources.string() + "/"});
        engine::FileUtils::instance().setWritablePath(dataDir.string() + "/");
        engine::FileUtils::setDurableWrites(false);
        engine::UserDefaults::reset();
        std::string why;
        if (!options.server.empty()) Settings::instance().setServerBaseUrl(options.server, why);
        host_->setUrlSchemeEnabled(options.sibling ? 1 : 0);
        NativeCodeLauncher::setHost(host_);

        engine::HeadlessPlatformOptions headless;
        headless.render = false;
        auto platform = engine::createHeadlessPlatform(headless);
        clock_ = platform->virtualClock();
        engine::setCurrentClock(clock_);
        engine::Director::instance().setPlatform(std::move(platform));
    }
    ~LaunchedGame() {
        app_.reset();
        engine::Director::reset();
        engine::setCurrentClock(nullptr);
        NativeCodeLauncher::setHost(nullptr);
        Settings::instance().resetToDefaults();
        trace::setSink(nullptr);
        engine::removeLogSink(logSink_);
    }

    /// Start-up as the engine runs it: the title scene first, the energy caught up.
    void launch() {
        app_ = std::make_unique<AppDelegate>();
        app_->setFirstSceneFactory([] { return TopLayer::createScene(); });
        app_->applicationDidFinishLaunching();
        frames(1);
    }
    /// Launches, waits out the splash and taps the title: the menu with the stage grid.
    void launchToMenu() {
        launch();
        seconds(2);
        tap({320, 500});
        frames(2);
    }

    /// Runs `count` frames of 1/60 s.
    void frames(int count) {
        for (int i = 0; i < count; ++i) engine::Director::instance().stepFrame();
    }
    void seconds(double s) { frames(static_cast<int>(s * 60 + 0.5)); }
    /// Waits, the game's clock standing still, until every request has been
    /// answered by the real worker thread, then runs the frames that deliver
    /// the replies; false after `limit` of real time.
    bool answerRequests(std::chrono::milliseconds limit = std::chrono::seconds(20)) {
        do {
            if (!engine::HttpClient::instance().waitUntilAnswered(limit)) return false;
            frames(1);
        } while (engine::HttpClient::instance().pendingCount() > 0);
        frames(2);
        return true;
    }
    /// A finger put down and lifted at a window point.
    void tap(engine::Vec2 point) {
        engine::EventDispatcher& input = engine::Director::instance().eventDispatcher();
        input.dispatchTouch(engine::TouchPhase::Began, 0, point);
        input.dispatchTouch(engine::TouchPhase::Ended, 0, point);
    }

    /// Replaces the running scene with stage `stage` as a tap on its tile does.
    void openStage(int stage) {
        Navigation::toStage(stage);
        frames(2);
    }
    /// The game layer of the running scene, or nullptr.
    GameLayer* gameLayer() const {
        engine::ScenePtr scene = engine::Director::instance().runningSceneRef();
        return scene ? dynamic_cast<GameLayer*>(scene->childByTag(GameLayer::kTag).get()) : nullptr;
    }
    /// Activates size button `tag` of the choice on screen; false when there is none.
    bool chooseSize(int tag) {
        engine::MenuItem* button = gameLayer() ? gameLayer()->sizeButton(tag) : nullptr;
        if (!button || !button->isEnabled()) return false;
        button->activate();
        frames(1);
        return true;
    }
    /// Drops the ball at field x `x` (pressed and lifted a frame apart).
    void drop(float x) {
        const engine::Vec2 at(GameLayer::windowX(x), engine::Director::instance().winSize().height / 2);
        engine::EventDispatcher& input = engine::Director::instance().eventDispatcher();
        input.dispatchTouch(engine::TouchPhase::Began, 0, at);
        frames(1);
        input.dispatchTouch(engine::TouchPhase::Ended, 0, at);
    }

    /// Taps stage tile `number` of the grid where it shows; false when it has no tile.
    bool tapTile(int number) {
        engine::Sprite* tile = grid() ? grid()->tileFor(number) : nullptr;
        if (!tile) return false;
        const engine::Size size = tile->contentSize();
        tap(tile->convertToWorldSpace({size.width / 2, size.height / 2}));
        return true;
    }

    /// Which screen runs: "title", "menu", "game" or "none".
    std::string screen() const {
        engine::ScenePtr scene = engine::Director::instance().runningSceneRef();
        if (!scene) return "none";
        if (scene->childByTag(TopLayer::kTag)) return "title";
        if (scene->childByTag(MenuLayer::kTag)) return "menu";
        if (scene->childByTag(GameLayer::kTag)) return "game";
        return "none";
    }
    /// The stage grid of the running menu, or nullptr.
    StageLayer* grid() const {
        auto menu = MenuLayer::fromScene(engine::Director::instance().runningSceneRef());
        return menu ? dynamic_cast<StageLayer*>(menu->childByTag(MenuLayer::kStagePageTag).get()) : nullptr;
    }
    /// The stage tiles a player can tap, scrolling through the whole grid, by number.
    std::vector<int> tappableTiles() const {
        std::set<int> numbers;
        if (StageLayer* page = grid())
            scrollThroughGrid(*page, [&] {
                for (const engine::SpritePtr& tile : page->stageTiles()) numbers.insert(tile->tag());
            });
        return {numbers.begin(), numbers.end()};
    }
    /// Presses the button of a one-button alert on screen; false when none shows.
    bool closeAlert() {
        auto alert = TarviAlert::getInstance();
        if (!alert->parent() || !alert->closeButton()->isEnabled()) return false;
        alert->closeButton()->activate();
        frames(1);
        return true;
    }
    /// The messages of every alert shown so far.
    std::vector<std::string> alertMessages() const {
        std::vector<std::string> messages;
        for (const Json::Value& e : events)
            if (e["event"].asString() == "alert") messages.push_back(e["message"].asString());
        return messages;
    }
    /// True when a logged line contains `part`.
    bool logged(const std::string& part) const {
        for (const std::string& line : logLines)
            if (line.find(part) != std::string::npos) return true;
        return false;
    }
    /// The cleared-stage list as the game reads it.
    static std::vector<int> clearedStages() {
        std::vector<int> numbers;
        for (const engine::Value& v : DataManager::getInstance()->getStageData()) numbers.push_back(v.asInt());
        return numbers;
    }
    static int points() { return DataManager::getInstance()->getIntData("point", 100); }
    engine::VirtualClock& clock() { return *clock_; }

    const fs::path dataDir;
    std::vector<Json::Value> events;
    std::vector<std::string> logLines;

private:
    std::shared_ptr<RecordingHost> host_ = std::make_shared<RecordingHost>();
    std::unique_ptr<AppDelegate> app_;
    engine::VirtualClock* clock_ = nullptr;
    int logSink_ = 0;
};

/// Runs `body` with a new game on a thread of its own and waits for it.
/// `row` names the case in failure messages (gtest's scoped traces are per thread).
inline void runLaunched(const ScratchDir& scratch, const LaunchOptions& options,
                        const std::function<void(LaunchedGame&)>& body, const std::string& row = "") {
    std::thread thread([&] {
        SCOPED_TRACE(row);
        {
            LaunchedGame game(scratch, options);
            body(game);
        }
    });
    thread.join();
}
