#pragma once
// Runs a test body as a small game of its own: on a fresh thread (so every
// per-thread engine and game singleton starts anew), with a headless director,
// a temporary writable directory and the packed resources on the search path.

#include <stdlib.h>

#include <filesystem>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "engine/base/Clock.h"
#include "engine/base/Log.h"
#include "engine/io/FileUtils.h"
#include "engine/io/UserDefaults.h"
#include "engine/platform/Platform.h"
#include "engine/scene/Director.h"

struct TestGameOptions {
    engine::Size frame{640, 1136};
    /// Extra search paths, searched before the packed resources.
    std::vector<std::string> searchFirst;
    /// Extra search paths, searched after the packed resources.
    std::vector<std::string> searchLast;
};

class TestGame {
public:
    explicit TestGame(const TestGameOptions& options) {
        char pattern[] = "/tmp/pomu-g1-XXXXXX";
        dir = mkdtemp(pattern);
        engine::setLogToStderr(false);
        logSink_ = engine::addLogSink([this](const std::string& line) { logLines.push_back(line); });

        std::vector<std::string> paths = options.searchFirst;
        paths.push_back(std::string(POMU_RESOURCE_DIR) + "/");
        paths.insert(paths.end(), options.searchLast.begin(), options.searchLast.end());
        engine::FileUtils::instance().setSearchPaths(paths);
        engine::FileUtils::instance().setWritablePath(dir.string() + "/");
        engine::UserDefaults::reset();

        engine::HeadlessPlatformOptions headless;
        headless.frame = options.frame;
        headless.render = false;
        auto platform = engine::createHeadlessPlatform(headless);
        clock_ = platform->virtualClock();
        engine::setCurrentClock(clock_);
        engine::Director::instance().setPlatform(std::move(platform));
    }
    ~TestGame() {
        engine::Director::reset();
        engine::setCurrentClock(nullptr);
        engine::removeLogSink(logSink_);
        std::error_code ec;
        std::filesystem::remove_all(dir, ec);
    }

    engine::Director& director() { return engine::Director::instance(); }
    engine::VirtualClock& clock() { return *clock_; }
    /// Runs `count` frames of 1/60 s.
    void frames(int count) {
        for (int i = 0; i < count; ++i) director().stepFrame();
    }
    /// Runs frames until `seconds` more have passed on the game clock.
    void seconds(double seconds) { frames(static_cast<int>(seconds * 60 + 0.5)); }
    /// How many logged lines equal `line`.
    int logCount(const std::string& line) const {
        int n = 0;
        for (const std::string& logged : logLines) n += logged == line;
        return n;
    }
    /// True when a logged line contains `part`.
    bool logged(const std::string& part) const {
        for (const std::string& line : logLines) {
            if (line.find(part) != std::string::npos) return true;
        }
        return false;
    }

    std::filesystem::path dir;
    std::vector<std::string> logLines;

private:
    engine::VirtualClock* clock_ = nullptr;
    int logSink_ = 0;
};

/// Runs `body` with a fresh TestGame on a thread of its own and waits for it.
inline void runGame(const std::function<void(TestGame&)>& body, const TestGameOptions& options = {}) {
    std::thread thread([&] {
        TestGame game(options);
        body(game);
    });
    thread.join();
}
