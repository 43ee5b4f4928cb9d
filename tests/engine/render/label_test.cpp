// Labels: line breaking, measured content size, the system font for Japanese
// text, font files and their fallback, alignment and colour.

#include "engine/scene/Canvas.h"
#include "engine/scene/Label.h"
#include "engine/scene/render/TextLayout.h"
#include "tests/engine/render/RenderFixture.h"

namespace pomutest {
namespace {

using engine::Label;
using Lines = std::vector<std::string>;

// ---- line breaking with a font of 10 pixels per character ----------------

int tenPerCharacter(const std::string& text) {
    int chars = 0;
    // UTF-8 continuation bytes have 10 as their top two bits, so skipping them counts characters,
    // not bytes. "こんにちは" is 15 bytes but 5 characters, which makes it 50 pixels wide.
    for (unsigned char c : text) chars += (c & 0xC0) != 0x80;
    return chars * 10;
}

// One row of the table below: breaking text at width must give exactly lines. The width is in the
// pixels that tenPerCharacter returns, and 0 turns wrapping off so that only newlines break.
struct BreakCase {
    const char* name;
    std::string text;
    float width;
    Lines lines;
};

// The case's name stands for it in test names and failure messages.
void PrintTo(const BreakCase& c, std::ostream* os) { *os << c.name; }

// Holds no state; it only carries the parameter type, since each case is fully described by its
// BreakCase.
class LineBreaking : public ::testing::TestWithParam<BreakCase> {};

TEST_P(LineBreaking, BreaksWhereExpected) {
    const BreakCase& c = GetParam();
    EXPECT_EQ(engine::breakLines(c.text, c.width, tenPerCharacter), c.lines);
}

// Widths sit on or near a multiple of 10 to pin the edges. "hello world" is 11 characters, exactly
// 110 pixels, so a line that just fits is kept whole. At width 45 "日本語" and the space take 40 and
// one more letter would reach 50, so "text" moves down as a whole word. Empty text still gives one
// empty line. The names become test names, so they must be unique and hold only letters, digits or
// underscores.
INSTANTIATE_TEST_SUITE_P(
    Label, LineBreaking,
    ::testing::Values(BreakCase{"empty", "", 0, {""}},
                      BreakCase{"newlinesOnlyWithoutWidth", "one two\n\nthree", 0, {"one two", "", "three"}},
                      BreakCase{"betweenWords", "hello world foo", 110, {"hello world", "foo"}},
                      BreakCase{"spacesAtBreakDropped", "ab   cd", 30, {"ab", "cd"}},
                      BreakCase{"longWordByCharacter", "abcdefghij", 40, {"abcd", "efgh", "ij"}},
                      BreakCase{"japaneseByCharacter", "こんにちは", 20, {"こん", "にち", "は"}},
                      BreakCase{"latinAfterKanjiKeepsItsWord", "日本語 text", 45, {"日本語", "text"}},
                      BreakCase{"newlineInsideWrapped", "aa bb\ncc", 100, {"aa bb", "cc"}}),
    [](const auto& info) { return std::string(info.param.name); });

// ---- labels with real fonts ----------------------------------------------

using LabelTest = RenderTest;

/// The columns and rows that hold ink (alpha or colour above zero) in a
/// rendering of `label` placed with its lower-left corner at the origin.
struct Ink {
    // The bounds start inverted, with the minimums far beyond the images drawn here and the
    // maximums at -1, so the first ink pixel replaces all four. While count is 0 they mean
    // nothing, so check count before using them.
    int left = 1 << 20, right = -1, top = 1 << 20, bottom = -1, count = 0;
    engine::Color4 brightest{0, 0, 0, 0};
};
// Changes the label it is given: anchor and position stay at the origin afterwards. Size, text and
// colours are left alone, so a test can call it again after altering one of those.
Ink inkOf(Label& label, int width, int height) {
    label.setAnchorPoint({0, 0});
    label.setPosition(0, 0);
    // The background is opaque black, so whatever brightness a pixel has comes from the glyphs.
    Image image{width, height, engine::renderToPixels(label, {float(width), float(height)}, width, height, {0, 0, 0, 255})};
    Ink ink;
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) {
            engine::Color4 c = image.at(x, y);
            // Faint pixels at glyph edges do not count as ink. A grey of 33 sums to 99 and is
            // skipped, while 34 sums to 102 and is kept.
            if (c.r + c.g + c.b < 100) continue;
            ink.left = std::min(ink.left, x), ink.right = std::max(ink.right, x);
            ink.top = std::min(ink.top, y), ink.bottom = std::max(ink.bottom, y);
            ++ink.count;
            // The strongest pixel stands for a fully covered spot inside a stroke, where the
            // glyph's colour is not mixed with the background.
            if (c.r + c.g + c.b > ink.brightest.r + ink.brightest.g + ink.brightest.b) ink.brightest = c;
        }
    return ink;
}

TEST_F(LabelTest, ContentSizeFollowsTheTextAndWrapsAtTheWidth) {
    auto label = Label::createWithSystemFont("a", 20);
    engine::Size one = label->contentSize();
    EXPECT_GT(one.width, 0);
    EXPECT_GT(one.height, 15);
    label->setString("aaaa aaaa");
    engine::Size longer = label->contentSize();
    EXPECT_GT(longer.width, 4 * one.width);
    EXPECT_EQ(longer.height, one.height);

    // A height of 0 leaves the height to the text, while the width becomes the reported width even
    // if the lines are narrower.
    label->setDimensions(longer.width / 2 + 5, 0);  // room for one word per line
    EXPECT_EQ(label->contentSize().width, longer.width / 2 + 5);
    // Two lines should be about twice as high as one; 1.8 leaves room for fonts whose line
    // distance differs a little from the height of a single line.
    EXPECT_GT(label->contentSize().height, 1.8f * one.height);

    // Setting both dimensions to 0 removes the box, so the size is measured from the text again.
    // The width is then that of the longest line, four characters instead of nine.
    label->setDimensions(0, 0);
    label->setString("aaaa\naaaa");
    EXPECT_GT(label->contentSize().height, 1.8f * one.height);
    EXPECT_LT(label->contentSize().width, longer.width);

    // With both dimensions set the text has no say in the size.
    label->setDimensions(300, 120);  // a fixed box
    EXPECT_EQ(label->contentSize(), engine::Size(300, 120));
    EXPECT_EQ(label->anchorPoint(), engine::Vec2(0.5f, 0.5f));
}

TEST_F(LabelTest, SystemFontDrawsJapaneseAndWrapsItByCharacter) {
    auto label = Label::createWithSystemFont("こんにちは世界", 20);
    engine::Size line = label->contentSize();
    // The margin of 2 pixels per character allows for a font whose full-width glyphs are slightly
    // narrower than the font size of 20.
    EXPECT_GE(line.width, 7 * 18);  // seven full-width characters: the glyphs exist
    Ink ink = inkOf(*label, 160, 40);
    // A width alone could come from blank glyphs, so the pixels are checked too: enough of them,
    // and spread over most of the line.
    EXPECT_GT(ink.count, 200);
    EXPECT_GT(ink.right - ink.left, 100);

    label->setDimensions(50, 0);  // two characters per line, no spaces to break at
    // Seven characters at two per line need four lines; 3.5 is the same kind of slack as above.
    EXPECT_GE(label->contentSize().height, 3.5f * line.height);
}

TEST_F(LabelTest, FontFilesAreUsedAndAMissingOneFallsBackToTheSystemFont) {
    auto thin = Label::createWithFont("Hello", "font/HelveticaNeueThin.ttf", 30);
    EXPECT_EQ(thin->fontPath(), "font/HelveticaNeueThin.ttf");
    EXPECT_GT(thin->contentSize().width, 0);
    auto system = Label::createWithSystemFont("Hello", 30);
    // A different width for the same text and size shows that the file's glyphs were measured, and
    // not those of the system font.
    EXPECT_NE(thin->contentSize().width, system->contentSize().width);

    // One name does not exist and the other is a file that is no font. Both must end the same way:
    // an empty fontPath, the system font's measurements and a log line with the name.
    for (const char* bad : {"font/no-such-font.ttf", "not_a_picture.png"}) {
        SCOPED_TRACE(bad);
        auto fallback = Label::createWithFont("Hello", bad, 30);
        EXPECT_EQ(fallback->fontPath(), "");
        EXPECT_EQ(fallback->contentSize(), system->contentSize());
        EXPECT_TRUE(logged(bad));
    }
}

TEST_F(LabelTest, AlignsLinesInsideItsBox) {
    struct Case {
        engine::TextAlign h;
        engine::VerticalAlign v;
        // Which half of the box the ink must stay in. The centred case is checked by its midpoint
        // instead and does not read these flags.
        bool inkLeft, inkTop;
    };
    for (Case c : {Case{engine::TextAlign::Left, engine::VerticalAlign::Top, true, true},
                   Case{engine::TextAlign::Right, engine::VerticalAlign::Bottom, false, false},
                   Case{engine::TextAlign::Center, engine::VerticalAlign::Center, false, false}}) {
        auto label = Label::createWithSystemFont("ab", 20);
        label->setDimensions(200, 100);
        label->setAlignment(c.h, c.v);
        Ink ink = inkOf(*label, 200, 100);
        SCOPED_TRACE(testing::Message() << "ink x " << ink.left << ".." << ink.right << " y " << ink.top << ".."
                                        << ink.bottom);
        ASSERT_GT(ink.count, 0);
        if (c.h == engine::TextAlign::Center) {
            // The tolerance of 8 covers the uneven space around glyphs: "ab" has no descender, so
            // its ink is not centred in the line even when the line is centred in the box.
            EXPECT_NEAR((ink.left + ink.right) / 2, 100, 8);
            EXPECT_NEAR((ink.top + ink.bottom) / 2, 50, 8);
        } else {
            // The far edge is compared with the middle, so true means that all ink lies in the
            // left half; the next check does the same for the upper half.
            EXPECT_EQ(ink.right < 100, c.inkLeft);
            EXPECT_EQ(ink.bottom < 50, c.inkTop);
        }
    }
}

TEST_F(LabelTest, ASmallSizeFaceIsDrawnOnlyWhereTheLabelIsShownSmall) {
    // 40 units of thin text on 200 × 50 units, drawn on 200 × 50 pixels
    // (40 pixels of font) and on 80 × 20 (16 pixels).
    auto pixelsOf = [](Label& label, int width, int height) {
        label.setAnchorPoint({0, 0});
        label.setPosition(0, 0);
        return engine::renderToPixels(label, {200, 50}, width, height, {0, 0, 0, 255});
    };
    auto thin = Label::createWithFont("COST", "font/HelveticaNeueThin.ttf", 40);
    auto withSmall = Label::createWithFont("COST", "font/HelveticaNeueThin.ttf", 40, "font/HelveticaNeueSmall.ttf");
    EXPECT_EQ(withSmall->contentSize(), thin->contentSize());
    EXPECT_EQ(pixelsOf(*withSmall, 200, 50), pixelsOf(*thin, 200, 50));
    // Shown small it is drawn in the small-size face (whose strokes the
    // headless screenshots measure); laid out as before.
    EXPECT_NE(pixelsOf(*withSmall, 80, 20), pixelsOf(*thin, 80, 20));
    EXPECT_EQ(withSmall->contentSize(), thin->contentSize());
    // Back at full size, the label is drawn as the thin one again.
    EXPECT_EQ(pixelsOf(*withSmall, 200, 50), pixelsOf(*thin, 200, 50));
}

TEST_F(LabelTest, TextColourNodeColourAndOpacityTintTheGlyphs) {
    auto label = Label::createWithSystemFont("HHHH", 30);
    label->setTextColor({255, 200, 0, 255});
    label->setColor({255, 128, 255});
    Ink ink = inkOf(*label, 100, 40);
    // The two colours multiply per channel: 255 × 255 / 255 = 255, 200 × 128 / 255 ≈ 100 and 0 ×
    // 255 / 255 = 0. The tolerance of 3 takes up rounding.
    EXPECT_TRUE(near(ink.brightest, {255, 100, 0, 255}, 3));

    label->setOpacity(0);
    EXPECT_EQ(inkOf(*label, 100, 40).count, 0);
    // Opacity goes back to full so that the missing ink below can only be due to the empty string.
    label->setOpacity(255);
    label->setString("");
    EXPECT_EQ(label->contentSize(), engine::Size(0, 0));
    EXPECT_EQ(inkOf(*label, 100, 40).count, 0);
}

}  // namespace
}  // namespace pomutest
