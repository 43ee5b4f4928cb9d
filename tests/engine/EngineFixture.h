#pragma once
// Shared set-up for the engine core tests: a fresh director per test, a
// temporary folder and a log capture.

#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "engine/base/Log.h"
#include "engine/scene/Director.h"
#include "engine/scene/Scene.h"

namespace enginetest {

/// A fresh director with the game's 640 × 1136 design size, torn down after the test.
class DirectorTest : public ::testing::Test {
protected:
    void SetUp() override {
        engine::Director::reset();
        director().setDesignResolution({640, 1136}, engine::ResolutionPolicy::ExactFit);
    }
    void TearDown() override { engine::Director::reset(); }

    engine::Director& director() { return engine::Director::instance(); }
    /// Runs `n` frames.
    void frames(int n) {
        for (int i = 0; i < n; ++i) director().stepFrame();
    }
    /// Starts an empty scene and returns it.
    engine::ScenePtr runEmptyScene() {
        engine::ScenePtr scene = engine::Scene::create();
        director().runWithScene(scene);
        return scene;
    }
};

/// A folder of its own under the system's temporary directory, removed at the end.
struct TempDir {
    std::string path;
    TempDir() {
        std::string pattern = (std::filesystem::temp_directory_path() / "pomu-engine-XXXXXX").string();
        path = mkdtemp(pattern.data());
        path += "/";
    }
    ~TempDir() {
        std::error_code ec;
        std::filesystem::remove_all(path, ec);
    }
    /// The names of the files in the folder (not recursive), sorted.
    std::vector<std::string> files() const {
        std::vector<std::string> names;
        for (const auto& entry : std::filesystem::directory_iterator(path)) names.push_back(entry.path().filename());
        std::sort(names.begin(), names.end());
        return names;
    }
};

/// Collects the log lines written on this thread while it lives (and keeps
/// them off standard error).
struct LogCapture {
    std::vector<std::string> lines;
    int id;
    LogCapture() : id(engine::addLogSink([this](const std::string& line) { lines.push_back(line); })) {
        engine::setLogToStderr(false);
    }
    ~LogCapture() {
        engine::removeLogSink(id);
        engine::setLogToStderr(true);
    }
    bool contains(const std::string& part) const {
        for (const std::string& line : lines)
            if (line.find(part) != std::string::npos) return true;
        return false;
    }
};

}  // namespace enginetest
