#pragma once
// Shared set-up for the rendering tests: the fixture pictures on the search
// path, a fresh writable folder, captured log lines, a small design size, and
// helpers to look at RGBA pixels.

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "engine/base/Color.h"
#include "engine/base/Log.h"
#include "engine/io/FileUtils.h"
#include "engine/scene/Director.h"
#include "engine/scene/Texture.h"

namespace pomutest {

/// An RGBA8 image, rows top to bottom.
struct Image {
    int width = 0, height = 0;
    std::vector<uint8_t> rgba;
    engine::Color4 at(int x, int y) const {
        const uint8_t* p = &rgba.at((size_t(y) * width + x) * 4);
        return {p[0], p[1], p[2], p[3]};
    }
};

/// True when every channel is within `tolerance` of the expected colour.
inline ::testing::AssertionResult near(engine::Color4 actual, engine::Color4 expected, int tolerance = 2) {
    auto close = [&](uint8_t a, uint8_t e) { return std::abs(int(a) - int(e)) <= tolerance; };
    if (close(actual.r, expected.r) && close(actual.g, expected.g) && close(actual.b, expected.b) &&
        close(actual.a, expected.a))
        return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << "got (" << int(actual.r) << "," << int(actual.g) << "," << int(actual.b)
                                         << "," << int(actual.a) << "), expected (" << int(expected.r) << ","
                                         << int(expected.g) << "," << int(expected.b) << "," << int(expected.a) << ")";
}

class RenderTest : public ::testing::Test {
protected:
    void SetUp() override {
        engine::FileUtils::instance().setSearchPaths({std::string(POMU_TEST_FIXTURES) + "/render/",
                                                      std::string(POMU_RESOURCE_DIR) + "/"});
        std::string pattern = (std::filesystem::temp_directory_path() / "pomu-render-XXXXXX").string();
        writable_ = mkdtemp(pattern.data());
        engine::FileUtils::instance().setWritablePath(writable_ + "/");
        sink_ = engine::addLogSink([this](const std::string& line) { log_.push_back(line); });
        engine::Director::instance().setDesignResolution({40, 20}, engine::ResolutionPolicy::ExactFit);
    }
    void TearDown() override {
        engine::removeLogSink(sink_);
        engine::TextureCache::instance().clear();
        engine::Director::reset();
        std::filesystem::remove_all(writable_);
    }
    /// True when some log line contains `text`.
    bool logged(const std::string& text) const {
        for (auto& line : log_)
            if (line.find(text) != std::string::npos) return true;
        return false;
    }

    std::string writable_;
    std::vector<std::string> log_;
    int sink_ = 0;
};

}  // namespace pomutest
