// Drawing on the window's canvas with the accelerated renderer, whose quads are
// gathered into runs of one texture and drawn together: the drawing order
// (also where a quad joins an earlier run), each quad's own tint, clips,
// fills, mirrored quads, fractional texture rectangles and textures replaced
// mid-frame must come out as if every quad were drawn on its own. The window is SDL's
// offscreen video driver (OpenGL through EGL), so no display is needed.

#include <SDL.h>
#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>
#include <vector>

#include "engine/audio/Audio.h"
#include "engine/platform/Platform.h"
#include "engine/scene/Canvas.h"
#include "engine/scene/Texture.h"

namespace pomutest {
namespace {

using engine::Affine;
using engine::Color4;
using engine::TexturePtr;

constexpr int kW = 40, kH = 20;
constexpr Color4 kRed{255, 0, 0, 255}, kGreen{0, 255, 0, 255}, kBlue{0, 0, 255, 255};
constexpr Color4 kWhite{255, 255, 255, 255}, kBlack{0, 0, 0, 255};

TexturePtr solid(Color4 c) { return engine::Texture::fromPixels(1, 1, {c.r, c.g, c.b, c.a}); }

/// Node space placed at world point (x, y).
Affine at(float x, float y) {
    Affine t;
    t.tx = x;
    t.ty = y;
    return t;
}

bool same(Color4 a, Color4 b, int tolerance = 2) {
    auto close = [&](uint8_t p, uint8_t q) { return std::abs(int(p) - int(q)) <= tolerance; };
    return close(a.r, b.r) && close(a.g, b.g) && close(a.b, b.b);
}

class WindowCanvasTest : public ::testing::Test {
protected:
    void SetUp() override {
        setenv("SDL_VIDEODRIVER", "offscreen", 1);
        setenv("SDL_AUDIODRIVER", "dummy", 1);
        engine::SdlPlatformOptions options;
        options.frame = {kW, kH};
        options.keepsFrames = true;
        // The batches are the accelerated renderer's, even where its OpenGL is a software rasteriser.
        options.renderer = engine::WindowRenderer::Accelerated;
        platform_ = engine::createSdlPlatform(options);
        if (!platform_) GTEST_SKIP() << "no offscreen window on this machine";
        platform_->setDesignSize({kW, kH});
        canvas_ = platform_->canvas();
        canvas_->clear(kBlack);
    }
    void TearDown() override {
        platform_.reset();
        engine::setAudio(engine::createSilentAudio());
    }

    /// Draws the whole of a 1 × 1 texture as a w × h quad with its lower-left corner at (x, y).
    void quad(const TexturePtr& texture, float x, float y, float w, float h, Color4 tint = kWhite) {
        canvas_->drawTexture(*texture, {0, 0, 1, 1}, {w, h}, at(x, y), tint, false, false);
    }
    /// The colour of pixel (x, y), counted from the top-left corner, of the frame drawn so far.
    Color4 pixel(int x, int y) {
        if (frame_.empty()) frame_ = platform_->readFrame();
        const uint8_t* p = &frame_.at((size_t(y) * kW + x) * 4);
        return {p[0], p[1], p[2], p[3]};
    }

    std::unique_ptr<engine::Platform> platform_;
    engine::Canvas* canvas_ = nullptr;
    std::vector<uint8_t> frame_;
};

TEST_F(WindowCanvasTest, QuadsKeepTheirOrderAcrossTexturesAndFills) {
    TexturePtr red = solid(kRed), blue = solid(kBlue);
    quad(red, 0, 0, 20, 20);
    quad(blue, 10, 0, 20, 20);  // over the red one's right half
    quad(red, 20, 0, 20, 20);   // over the blue one's right half
    canvas_->fillRect({5, 20}, at(35, 0), kGreen);
    quad(red, 38, 0, 2, 20);  // the same texture as before the fill, over the fill
    platform_->present();

    EXPECT_TRUE(same(pixel(5, 10), kRed));
    EXPECT_TRUE(same(pixel(15, 10), kBlue));
    EXPECT_TRUE(same(pixel(25, 10), kRed));
    EXPECT_TRUE(same(pixel(36, 10), kGreen));
    EXPECT_TRUE(same(pixel(39, 10), kRed));
}

TEST_F(WindowCanvasTest, AQuadJoinsAnEarlierRunOfItsTextureOnlyPastQuadsItDoesNotTouch) {
    TexturePtr white = solid(kWhite), blue = solid(kBlue);
    const Color4 kYellow{255, 255, 0, 255};
    quad(white, 0, 0, 10, 20, kRed);
    quad(blue, 20, 0, 10, 20);
    quad(white, 5, 0, 10, 20, kGreen);   // may join the red one's run: it does not touch the blue one
    quad(white, 25, 0, 10, 20, kYellow);  // over the blue one: must come after it
    quad(blue, 12, 0, 6, 20);            // over the green one, apart from the yellow one
    platform_->present();

    EXPECT_TRUE(same(pixel(2, 10), kRed));
    EXPECT_TRUE(same(pixel(7, 10), kGreen));
    EXPECT_TRUE(same(pixel(13, 10), kBlue));
    EXPECT_TRUE(same(pixel(22, 10), kBlue));
    EXPECT_TRUE(same(pixel(27, 10), kYellow));
    EXPECT_TRUE(same(pixel(37, 10), kBlack));
}

TEST_F(WindowCanvasTest, EveryQuadOfOneTextureKeepsItsOwnTint) {
    TexturePtr white = solid(kWhite);
    const Color4 tints[] = {kWhite, {255, 0, 0, 255}, {0, 255, 0, 128}, {0, 0, 255, 0}, {255, 255, 0, 64}};
    for (int i = 0; i < 5; ++i) quad(white, float(i * 8), 0, 8, 20, tints[i]);
    platform_->present();

    const Color4 expected[] = {kWhite, kRed, {0, 128, 0, 255}, kBlack, {64, 64, 0, 255}};
    for (int i = 0; i < 5; ++i) EXPECT_TRUE(same(pixel(i * 8 + 4, 10), expected[i])) << "quad " << i;
}

TEST_F(WindowCanvasTest, AClipAppliesOnlyToWhatIsDrawnWhileItHolds) {
    TexturePtr red = solid(kRed);
    quad(red, 0, 0, 10, 20);  // before the clip
    canvas_->pushClip({10, 0, 10, 20});
    quad(red, 10, 0, 30, 20);  // only x 10..20 shows
    canvas_->popClip();
    quad(red, 30, 0, 10, 10);  // after the clip: the lower right corner
    platform_->present();

    EXPECT_TRUE(same(pixel(5, 10), kRed));
    EXPECT_TRUE(same(pixel(15, 10), kRed));
    EXPECT_TRUE(same(pixel(25, 10), kBlack));
    EXPECT_TRUE(same(pixel(35, 5), kBlack));
    EXPECT_TRUE(same(pixel(35, 15), kRed));
}

TEST_F(WindowCanvasTest, MirroredQuadsShowTheirTexelsMirrored) {
    // Left texel red, right texel blue; each quad is 10 wide so a texel is 5 pixels.
    auto pair = engine::Texture::fromPixels(2, 1, {255, 0, 0, 255, 0, 0, 255, 255});
    canvas_->drawTexture(*pair, {0, 0, 2, 1}, {10, 20}, at(0, 0), kWhite, false, false);
    canvas_->drawTexture(*pair, {0, 0, 2, 1}, {10, 20}, at(10, 0), kWhite, true, false);
    Affine mirrored = at(30, 0);
    mirrored.a = -1;  // a negative scale mirrors the quad into x 20..30
    canvas_->drawTexture(*pair, {0, 0, 2, 1}, {10, 20}, mirrored, kWhite, false, false);
    platform_->present();

    EXPECT_TRUE(same(pixel(1, 10), kRed));
    EXPECT_TRUE(same(pixel(8, 10), kBlue));
    EXPECT_TRUE(same(pixel(11, 10), kBlue));
    EXPECT_TRUE(same(pixel(18, 10), kRed));
    EXPECT_TRUE(same(pixel(21, 10), kBlue));
    EXPECT_TRUE(same(pixel(28, 10), kRed));
}

TEST_F(WindowCanvasTest, AFractionalTextureRectShowsWholeTexelsAsTheSoftwareCanvasDoes) {
    // The share picture crops its render texture at a fractional row; the
    // window must show the same texels the offscreen canvas does. Four red
    // texels, then four blue; each quad shows four texels over 20 pixels, and
    // the pixels looked at sit on texel centres once the rectangle is whole.
    std::vector<uint8_t> rgba;
    for (int i = 0; i < 8; ++i) rgba.insert(rgba.end(), {uint8_t(i < 4 ? 255 : 0), 0, uint8_t(i < 4 ? 0 : 255), 255});
    auto strip = engine::Texture::fromPixels(8, 1, rgba);
    canvas_->drawTexture(*strip, {0.4f, 0, 4, 1}, {20, 20}, at(0, 0), kWhite, false, false);   // texels 0..3
    canvas_->drawTexture(*strip, {0.6f, 0, 4, 1}, {20, 20}, at(20, 0), kWhite, false, false);  // texels 1..4
    platform_->present();

    EXPECT_TRUE(same(pixel(2, 10), kRed));
    EXPECT_TRUE(same(pixel(17, 10), kRed));
    EXPECT_TRUE(same(pixel(32, 10), kRed));
    EXPECT_TRUE(same(pixel(37, 10), kBlue));
}

TEST_F(WindowCanvasTest, ATextureReplacedOrFreedMidFrameShowsWhatItWasWhenDrawn) {
    TexturePtr changing = solid(kRed);
    quad(changing, 0, 0, 10, 20);
    changing->updatePixels({0, 255, 0, 255});
    quad(changing, 10, 0, 10, 20);
    TexturePtr freed = solid(kBlue);
    quad(freed, 20, 0, 10, 20);
    freed.reset();
    platform_->present();

    EXPECT_TRUE(same(pixel(5, 10), kRed));
    EXPECT_TRUE(same(pixel(15, 10), kGreen));
    EXPECT_TRUE(same(pixel(25, 10), kBlue));
}

TEST_F(WindowCanvasTest, ReadingTheFrameShowsQuadsNotYetPresented) {
    quad(solid(kGreen), 0, 0, 40, 20);
    EXPECT_TRUE(same(pixel(20, 10), kGreen));
}

}  // namespace
}  // namespace pomutest
