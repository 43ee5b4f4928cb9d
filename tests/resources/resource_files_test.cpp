// Every packed file the game opens exists under Resources/, and the pictures
// decode through the engine's loader at the sizes the screens are laid out for.

#include <gtest/gtest.h>

#include <filesystem>
#include <set>
#include <string>
#include <vector>

#include "SourceScan.h"
#include "engine/scene/Texture.h"

namespace fs = std::filesystem;

namespace {

// Files the game opens, also those whose names the code builds at run time
// ("common/" + n + ".png") where the scan cannot see them.
const std::vector<std::string> kKnownFiles = {
    "common/%d.png", "common/alert_btn_big.png", "common/alert_btn_small.png", "common/bar_hori.png",
    "common/bar_ver.png", "common/bg_alert.png", "common/bg_black_top.png", "common/bg_black_top2.png",
    "common/btn_home.png", "data/lvl%d.csv", "data/str.plist", "font/HelveticaNeueThin.ttf",
    "font/HelveticaNeueThinItalic.ttf", "game/%d.png", "game/ball/ball%d_1.png", "game/btn_play.png",
    "game/btn_stop.png", "game/btn_try.png", "game/btn_try_off.png", "game/game_line.png", "game/wall.png",
    "plus/game_ad_jp.png", "plus/game_ad_us.png", "plus/plus.png", "plus/select/btn_%d.png",
    "plus/select/btn_%d_off.png", "plus/select/btn_back.png", "plus/select/btn_close.png",
    "plus/select/btn_get_off.png", "plus/select/btn_get_on.png", "plus/select/flame.png",
    "plus/select/gauge.png", "plus/select/gauge_none.png", "plus/stage/sound_off.png",
    "plus/stage/sound_on.png", "plus/stage/title.png", "plus/stage_ad_btn.png", "plus/stage_ad_jp.png",
    "plus/stage_ad_us.png", "result/%d.png", "result/btn_next.png", "result/btn_next2.png",
    "result/btn_retry.png", "result/w_flame.png", "sound/clear_effect.mp3", "sound/game_bgm.mp3",
    "sound/menu_bgm_loop.mp3", "stage/addition_cover.png", "stage/flame.png", "stage/stagebg.png",
    "stage/stagebg_off.png", "top/logo1.png", "top/logo2.png", "top/splash.png", "top/start.png",
};

/// Every concrete packed path: the scan of src/ and app/ plus the known list.
std::set<std::string> packedPaths(std::set<std::string>& unknownPatterns) {
    // Patterns stay unexpanded here, so a literal that is both in the known list and in the source
    // is expanded once.
    std::set<std::string> literals(kKnownFiles.begin(), kKnownFiles.end());
    for (const auto& [path, code] : scan::readSources({"src", "app"})) {
        auto found = scan::resourceLiteralsIn(code);
        literals.insert(found.begin(), found.end());
    }
    // Also a set, because a pattern and a plain literal can yield the same path, as "game/%d.png"
    // and a written-out "game/1.png" would.
    std::set<std::string> paths;
    for (const auto& literal : literals)
        for (auto& p : scan::expandPath(literal, unknownPatterns)) paths.insert(p);
    return paths;
}

// rfind with start position 0 can match only at the very beginning, which makes this a prefix
// test.
bool isLevelFile(const std::string& path) { return path.rfind("data/lvl", 0) == 0; }

std::string resource(const std::string& path) { return std::string(POMU_RESOURCE_DIR) + "/" + path; }

}  // namespace

// Pins down the scan on small inputs, so that a failure in the file tests below points to the
// files or the range table rather than to the regex or the expansion.
TEST(ResourcePathScan, FindsPackedPathsAndExpandsTheirNumbers) {
    std::set<std::string> unknown;
    EXPECT_EQ(scan::resourceLiteralsIn(R"(Sprite::create("game/wall.png"); play("sound/game_bgm.mp3");)"),
              (std::set<std::string>{"game/wall.png", "sound/game_bgm.mp3"}));
    // Files of the writable directory and bare extensions are not packed files.
    EXPECT_TRUE(scan::resourceLiteralsIn(R"(dir + "screenshot.png"; name + ".png";)").empty());

    // The vector comparison also fixes the order: expandPath counts upwards, which the back()
    // check on the level pattern relies on.
    EXPECT_EQ(scan::expandPath("game/%d.png", unknown),
              (std::vector<std::string>{"game/1.png", "game/2.png", "game/3.png"}));
    EXPECT_EQ(scan::expandPath("result/%d.png", unknown).size(), 6u);
    EXPECT_EQ(scan::expandPath("data/lvl%d.csv", unknown).back(), "data/lvl50.csv");
    EXPECT_EQ(scan::expandPath("top/logo1.png", unknown), (std::vector<std::string>{"top/logo1.png"}));
    // The same set went through all the calls above, so this one check covers them all. It has to
    // come before the next call, which adds a pattern on purpose.
    EXPECT_TRUE(unknown.empty());
    // A new numbered pattern must get its range, or the test cannot check it.
    EXPECT_TRUE(scan::expandPath("game/new_%d.png", unknown).empty());
    EXPECT_EQ(unknown, (std::set<std::string>{"game/new_%d.png"}));
}

// Checks the packed paths except the level files, which have a test of their own because they may
// be absent as a group.
TEST(PackedResources, EveryFileTheGameOpensExists) {
    std::set<std::string> unknown;
    auto paths = packedPaths(unknown);
    // The message is evaluated only when the expectation fails, and then the set has a first
    // element to dereference.
    EXPECT_TRUE(unknown.empty()) << "numbered paths with no known range: " << *unknown.begin();

    // Gathers the missing paths into one message, so a single run lists them all.
    std::string missing;
    for (const auto& path : paths)
        if (!isLevelFile(path) && !fs::is_regular_file(resource(path))) missing += "\n  " + path;
    EXPECT_TRUE(missing.empty()) << "missing under Resources/:" << missing;
}

// Accepts two states of the level files: none present, which skips the test, or all present. A
// partial set fails with the name of each missing file.
TEST(PackedResources, EveryLevelFileExists) {
    std::set<std::string> unknown;
    std::vector<std::string> levels;
    for (const auto& path : packedPaths(unknown))
        if (isLevelFile(path)) levels.push_back(path);
    // The count comes from the range {1, 50} of "data/lvl%d.csv" in the scan's table, not from the
    // disk, so it holds even when no level file is packed. Changing that range means changing this
    // number.
    ASSERT_EQ(levels.size(), 50u);
    bool anyPresent = false;
    for (const auto& path : levels) anyPresent = anyPresent || fs::exists(resource(path));
    // GTEST_SKIP returns from the test, so the loop below runs only when at least one level file
    // exists.
    if (!anyPresent) GTEST_SKIP() << "the level files data/lvl1.csv to data/lvl50.csv are not packed yet";
    for (const auto& path : levels) EXPECT_TRUE(fs::is_regular_file(resource(path))) << path;
}

// Works in two passes: exact sizes for a fixed selection of pictures, then a decoding check of
// every packed picture that exists, with extra checks on the balls.
TEST(PackedResources, PicturesDecodeAtTheirLaidOutSizes) {
    // Sizes the screens are laid out for; 0 = any.
    struct Expected {
        const char* path;
        int width, height;
    };
    const Expected fixed[] = {
        {"game/btn_try.png", 640, 60},        {"game/btn_try_off.png", 640, 60},
        {"plus/select/btn_1.png", 400, 100},  {"plus/select/btn_3_off.png", 400, 100},
        {"result/btn_next.png", 240, 240},    {"result/btn_retry.png", 240, 240},
        {"result/btn_next2.png", 440, 100},   {"result/1.png", 500, 160},
        {"result/6.png", 500, 160},           {"plus/stage/sound_on.png", 70, 70},
        {"plus/stage/sound_off.png", 70, 70}, {"top/splash.png", 640, 1136},
    };
    for (const auto& e : fixed) {
        auto texture = engine::Texture::fromFile(resource(e.path));
        // A fatal assertion, since the size checks below dereference the texture. It ends the
        // whole test, so later pictures are not checked in that run.
        ASSERT_NE(texture, nullptr) << e.path;
        EXPECT_EQ(texture->width(), e.width) << e.path;
        EXPECT_EQ(texture->height(), e.height) << e.path;
    }

    // Every picture decodes fully, and the balls are round: clear corners,
    // an opaque middle. (Missing files are the existence test's to report.)
    std::set<std::string> unknown;
    for (const auto& path : packedPaths(unknown)) {
        if (fs::path(path).extension() != ".png" || !fs::exists(resource(path))) continue;
        auto texture = engine::Texture::fromFile(resource(path));
        ASSERT_NE(texture, nullptr) << path;
        const auto& pixels = texture->pixels();
        // Four bytes per pixel: a 640 by 60 picture must hold 153600. The assertion is fatal
        // because the alpha lookups below index into this buffer using the width and height.
        ASSERT_EQ(pixels.size(), size_t(texture->width()) * texture->height() * 4) << path;
        // The remaining checks are for ball pictures only; other pictures may have any shape and
        // opaque corners.
        if (path.rfind("game/ball/", 0) != 0) continue;
        int w = texture->width(), h = texture->height();
        // Rows are stored one after another, and alpha is the fourth byte of a pixel. With w =
        // 100, the pixel (99, 0) has its alpha at index 99 * 4 + 3 = 399.
        auto alpha = [&](int x, int y) { return pixels[(size_t(y) * w + x) * 4 + 3]; };
        EXPECT_EQ(w, h) << path;
        // The last column and row are w - 1 and h - 1; using w or h would read from the next row
        // or past the buffer.
        for (auto [x, y] : {std::pair{0, 0}, std::pair{w - 1, 0}, std::pair{0, h - 1}, std::pair{w - 1, h - 1}})
            EXPECT_EQ(alpha(x, y), 0) << path << " corner " << x << "," << y;
        // Integer division picks one pixel at the middle: for a 100 by 100 picture it is (50, 50).
        EXPECT_EQ(alpha(w / 2, h / 2), 255) << path;
    }
}
