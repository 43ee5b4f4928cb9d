// The game's thin font stays legible where the window draws it small: headless
// screenshots of the ball-size choice on a small window and on the full-size
// field, with every letter of "SELECT BALL SIZE" and "COST" measured. A letter
// counts as drawn when some column of its place holds a pixel of at least
// 4.5 : 1 contrast against the box's background (a thin stroke scaled away
// or left faint does not), and the letters must span the width the font gives
// the text at its drawn size (a letter lost at the end would shorten it).

#include <SDL_ttf.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <fstream>
#include <map>
#include <string>
#include <vector>

#include "ProgramRun.h"
#include "engine/scene/render/ImageFile.h"

namespace {

double luminance(const uint8_t* p) {
    auto linear = [](uint8_t c) {
        const double v = c / 255.0;
        return v <= 0.04045 ? v / 12.92 : std::pow((v + 0.055) / 1.055, 2.4);
    };
    return 0.2126 * linear(p[0]) + 0.7152 * linear(p[1]) + 0.0722 * linear(p[2]);
}

struct Box {
    int x, y, width, height;
};

/// For each column of `box`, the contrast of its pixel that stands out most
/// from the box's most common colour.
std::vector<double> columnContrasts(const engine::DecodedImage& shot, Box box) {
    auto at = [&](int x, int y) { return &shot.rgba[(size_t(y) * shot.width + x) * 4]; };
    std::map<uint32_t, int> counts;
    for (int y = box.y; y < box.y + box.height; ++y)
        for (int x = box.x; x < box.x + box.width; ++x) {
            const uint8_t* p = at(x, y);
            ++counts[uint32_t(p[0]) << 16 | uint32_t(p[1]) << 8 | p[2]];
        }
    const uint32_t behind = std::max_element(counts.begin(), counts.end(), [](auto& a, auto& b) {
                                return a.second < b.second;
                            })->first;
    const uint8_t back[3] = {uint8_t(behind >> 16), uint8_t(behind >> 8), uint8_t(behind)};
    const double lb = luminance(back);
    std::vector<double> columns;
    for (int x = box.x; x < box.x + box.width; ++x) {
        double best = 1;
        for (int y = box.y; y < box.y + box.height; ++y) {
            const double l = luminance(at(x, y));
            best = std::max(best, (std::max(l, lb) + 0.05) / (std::min(l, lb) + 0.05));
        }
        columns.push_back(best);
    }
    return columns;
}

/// Where each character of `text` starts and ends in the game's font, as
/// fractions of the text's width, and that width per pixel of font size.
struct Letters {
    std::vector<std::pair<double, double>> spans;
    double widthPerPixel = 0;
};

Letters lettersOf(const std::string& text) {
    constexpr int kPixels = 200;
    EXPECT_EQ(TTF_Init(), 0);
    TTF_Font* font = TTF_OpenFont((std::string(POMU_RESOURCE_DIR) + "/font/HelveticaNeueThin.ttf").c_str(), kPixels);
    EXPECT_NE(font, nullptr);
    Letters letters;
    if (!font) return letters;
    auto widthOf = [&](const std::string& s) {
        int w = 0, h = 0;
        TTF_SizeUTF8(font, s.c_str(), &w, &h);
        return double(w);
    };
    const double whole = widthOf(text);
    for (size_t i = 0; i < text.size(); ++i)
        letters.spans.emplace_back(widthOf(text.substr(0, i)) / whole, widthOf(text.substr(0, i + 1)) / whole);
    letters.widthPerPixel = whole / kPixels;
    TTF_CloseFont(font);
    TTF_Quit();
    return letters;
}

struct Case {
    const char* size;
    const char* text;
    Box box;            ///< a box around the text on the screenshot
    double drawnPixels; ///< the font size the text is drawn at, in pixels
};

void PrintTo(const Case& c, std::ostream* os) { *os << "\"" << c.text << "\" at " << c.size; }

class SmallText : public ::testing::TestWithParam<Case> {};

TEST_P(SmallText, EveryLetterKeepsAStrokeOfFullContrast) {
    const Case& c = GetParam();
    programrun::TempDir dir;
    std::ofstream(dir / "settings.json") << "{}\n";
    const std::string png = dir / "shot.png";
    const programrun::RunResult run =
        programrun::run(programrun::pomuPlus(),
                        {"--headless", "--size", c.size, "--stage", "1", "--frames", "81", "--language", "en",
                         "--data-dir", dir / "data", "--settings", dir / "settings.json", "--screenshot",
                         "80:" + png},
                        dir);
    ASSERT_EQ(run.status, 0) << run.err;
    std::string error;
    const auto shot = engine::decodeImage(png, error);
    ASSERT_TRUE(shot) << error;

    const std::vector<double> columns = columnContrasts(*shot, c.box);
    // The text's ends: its first and last columns with any ink at all.
    auto inked = [](double contrast) { return contrast > 1.3; };
    const auto first = std::find_if(columns.begin(), columns.end(), inked);
    const auto last = std::find_if(columns.rbegin(), columns.rend(), inked);
    ASSERT_NE(first, columns.end()) << "no text in the box";
    const int from = int(first - columns.begin()), to = int(columns.rend() - last);

    const Letters letters = lettersOf(c.text);
    const double expected = letters.widthPerPixel * c.drawnPixels;
    EXPECT_NEAR(to - from, expected, expected * 0.15) << c.text << " is not as wide as its letters";
    for (size_t i = 0; i < letters.spans.size(); ++i) {
        if (c.text[i] == ' ') continue;
        // The middle of the letter's place, away from its neighbours' edges.
        const auto [start, end] = letters.spans[i];
        const double inset = (end - start) * 0.2;
        const int x0 = from + int(std::floor((start + inset) * (to - from)));
        const int x1 = from + int(std::ceil((end - inset) * (to - from)));
        const double strongest = *std::max_element(columns.begin() + x0, columns.begin() + std::max(x0 + 1, x1));
        EXPECT_GE(strongest, 4.5) << "'" << c.text[i] << "' of \"" << c.text << "\" at " << c.size;
    }
}

// The title is drawn at 33 units and the caption at 28, 0.5625 pixels a unit
// on the small window and one on the full-size field.
INSTANTIATE_TEST_SUITE_P(Windows, SmallText,
                         ::testing::Values(Case{"360x640", "SELECT BALL SIZE", {90, 160, 180, 26}, 33 * 0.5625},
                                           Case{"360x640", "COST", {150, 255, 56, 22}, 28 * 0.5625},
                                           Case{"640x1136", "SELECT BALL SIZE", {150, 280, 340, 50}, 33},
                                           Case{"640x1136", "COST", {270, 445, 100, 40}, 28}));

}  // namespace
