// The render verb: a PNG of the whole window, or a strip of half-size moments,
// drawn by the game's renderer; bad arguments are refused with status 2.

#include <gtest/gtest.h>

#include <filesystem>

#include "Verbs.h"
#include "tests/stages/StageList.h"

namespace {

struct PngSize {
    int width = 0, height = 0;
};

// The size from a PNG's header chunk (0 × 0 when the file is not a PNG).
PngSize pngSize(const std::string& path) {
    std::string bytes = stagetest::readFile(path);
    if (bytes.size() < 24 || bytes.compare(1, 3, "PNG") != 0) return {};
    auto be32 = [&](size_t at) {
        return int((uint8_t(bytes[at]) << 24) | (uint8_t(bytes[at + 1]) << 16) | (uint8_t(bytes[at + 2]) << 8) |
                   uint8_t(bytes[at + 3]));
    };
    return {be32(16), be32(20)};
}

class RenderVerb : public ::testing::Test {
protected:
    void SetUp() override {
        dir_ = std::filesystem::temp_directory_path() / ("pomu-render-verb-" + std::to_string(::getpid()));
        std::filesystem::create_directories(dir_);
    }
    void TearDown() override { std::filesystem::remove_all(dir_); }
    int render(std::vector<std::string> args) {
        testing::internal::CaptureStderr();
        int status = runRender(args);
        testing::internal::GetCapturedStderr();
        return status;
    }
    std::string out(const std::string& name) const { return (dir_ / name).string(); }
    std::filesystem::path dir_;
};

TEST_F(RenderVerb, WholeWindowOrAStripOfHalfSizeMoments) {
    ASSERT_EQ(render({"3", "--at", "0.5", "-o", out("still.png")}), 0);
    PngSize still = pngSize(out("still.png"));
    EXPECT_EQ(still.width, 640);
    EXPECT_EQ(still.height, 1136);

    ASSERT_EQ(render({"3", "--at", "0.5", "--size", "2", "--x", "320", "--drop-at", "0.2", "--strip", "3", "-o",
                      out("strip.png")}),
              0);
    PngSize strip = pngSize(out("strip.png"));
    EXPECT_EQ(strip.width, 3 * 320);
    EXPECT_EQ(strip.height, 568);
}

TEST_F(RenderVerb, RefusesBadArguments) {
    const std::string png = out("x.png");
    const std::vector<std::vector<std::string>> cases = {
        {"3", "-o", png},                                        // no moment
        {"3", "--at", "1"},                                      // no output
        {"3", "--at", "1", "-o", png, "--x", "320"},             // a drop without its time
        {"3", "--at", "1", "-o", png, "--strip", "1"},           // a strip of one
        {"3", "--at", "-1", "-o", png},                          // before the choice
        {"3", "--at", "1", "-o", png, "--size", "3"},            // no such size
        {"60", "--at", "1", "-o", png},                          // no such built-in stage
        {"3", "4", "--at", "1", "-o", png},                      // two stages
    };
    for (const auto& args : cases) EXPECT_EQ(render(args), 2) << testing::PrintToString(args);
    EXPECT_FALSE(std::filesystem::exists(png));
}

}  // namespace
