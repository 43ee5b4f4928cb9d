// Drawing on the offscreen software canvas: sprites with tint, opacity and
// flips over a colour layer, clipping, textures shared between canvases, and
// PNG output read back with SDL_image.

#include <SDL.h>
#include <SDL_image.h>

#include <cstring>
#include <vector>

#include "engine/scene/Canvas.h"
#include "engine/scene/Layer.h"
#include "engine/scene/Sprite.h"
#include "tests/engine/render/RenderFixture.h"

namespace pomutest {
namespace {

using engine::Color3;
using engine::Color4;

constexpr Color4 kRed{255, 0, 0, 255}, kGreen{0, 255, 0, 255}, kBlue{0, 0, 255, 255};
constexpr Color4 kBackground{0, 0, 64, 255};
constexpr Color4 kBlack{0, 0, 0, 255};
// The fixture's lower-right texel (white at half alpha) over the background.
constexpr Color4 kHalfWhite{128, 128, 160, 255};

Image render(engine::Node& root, Color4 clear = {0, 0, 0, 0}) {
    return {40, 20, engine::renderToPixels(root, {40, 20}, 40, 20, clear)};
}

/// The 2 × 2 fixture (red, green / blue, half-white) scaled to 10 × 10 units at
/// (10, 10) over a dark blue layer: each texel covers a 5 × 5 pixel square.
struct Stage {
    engine::NodePtr root = engine::Node::create();
    engine::SpritePtr sprite = engine::Sprite::create("quad.png");
    Stage() {
        root->addChild(engine::ColorLayer::create(kBackground, 40, 20));
        sprite->setScale(5);
        sprite->setPosition(10, 10);
        root->addChild(sprite);
    }
};

struct LookCase {
    const char* name;
    bool flipX, flipY;
    Color3 color;
    uint8_t opacity;
    Color4 topLeft, topRight, bottomLeft, bottomRight;
};

// The case's name stands for it in test names and failure messages.
void PrintTo(const LookCase& c, std::ostream* os) { *os << c.name; }

class SpriteLook : public RenderTest, public ::testing::WithParamInterface<LookCase> {};

TEST_P(SpriteLook, ShowsTheTexelsWhereTheyBelong) {
    const LookCase& c = GetParam();
    Stage stage;
    stage.sprite->setFlippedX(c.flipX);
    stage.sprite->setFlippedY(c.flipY);
    stage.sprite->setColor(c.color);
    stage.sprite->setOpacity(c.opacity);
    Image image = render(*stage.root);

    EXPECT_TRUE(near(image.at(7, 7), c.topLeft, 3));
    EXPECT_TRUE(near(image.at(12, 7), c.topRight, 3));
    EXPECT_TRUE(near(image.at(7, 12), c.bottomLeft, 3));
    EXPECT_TRUE(near(image.at(12, 12), c.bottomRight, 3));
    // The quad covers exactly pixels 5..14 on both axes.
    for (auto [x, y] : {std::pair{4, 10}, {15, 10}, {10, 4}, {10, 15}}) EXPECT_TRUE(near(image.at(x, y), kBackground));
    EXPECT_TRUE(near(image.at(5, 5), c.topLeft, 3));
    EXPECT_TRUE(near(image.at(14, 14), c.bottomRight, 3));
}

INSTANTIATE_TEST_SUITE_P(
    Canvas, SpriteLook,
    ::testing::Values(
        LookCase{"plain", false, false, {255, 255, 255}, 255, kRed, kGreen, kBlue, kHalfWhite},
        LookCase{"flipX", true, false, {255, 255, 255}, 255, kGreen, kRed, kHalfWhite, kBlue},
        LookCase{"flipY", false, true, {255, 255, 255}, 255, kBlue, kHalfWhite, kRed, kGreen},
        LookCase{"flipBoth", true, true, {255, 255, 255}, 255, kHalfWhite, kBlue, kGreen, kRed},
        LookCase{"redTint", false, false, {255, 0, 0}, 255, kRed, kBlack, kBlack, {128, 0, 32, 255}},
        LookCase{"halfOpacity", false, false, {255, 255, 255}, 128, {128, 0, 32, 255}, {0, 128, 32, 255},
                 {0, 0, 160, 255}, {64, 64, 112, 255}},
        LookCase{"transparent", false, false, {255, 255, 255}, 0, kBackground, kBackground, kBackground,
                 kBackground}),
    [](const auto& info) { return std::string(info.param.name); });

using CanvasTest = RenderTest;

TEST_F(CanvasTest, ClipsNestByIntersectionAndPopBack) {
    auto canvas = engine::createOffscreenCanvas(40, 20, {40, 20});
    canvas->clear(kBlack);
    const engine::Affine whole = engine::Affine::identity();
    canvas->pushClip({0, 0, 20, 20});
    canvas->pushClip({10, 0, 20, 10});  // leaves x 10..20, y 0..10 (the lower half)
    canvas->fillRect({40, 20}, whole, kRed);
    canvas->pushClip({0, 15, 5, 5});  // disjoint from the clip in force: draws nothing
    canvas->fillRect({40, 20}, whole, kGreen);
    canvas->popClip();
    canvas->popClip();
    canvas->popClip();
    engine::Affine right = whole;
    right.tx = 30;
    canvas->fillRect({10, 20}, right, kBlue);
    Image image{40, 20, canvas->readPixels()};

    EXPECT_TRUE(near(image.at(15, 15), kRed));
    EXPECT_TRUE(near(image.at(5, 15), kBlack));   // outside the inner clip
    EXPECT_TRUE(near(image.at(15, 5), kBlack));   // upper half
    EXPECT_TRUE(near(image.at(25, 15), kBlack));  // outside the outer clip
    EXPECT_TRUE(near(image.at(2, 2), kBlack));    // the disjoint clip let nothing through
    EXPECT_TRUE(near(image.at(35, 5), kBlue));    // no clip after the last pop
}

TEST_F(CanvasTest, TextureOutlivesOneCanvasAndFollowsItsNewPixels) {
    // Each canvas has its own renderer; the texture keeps a copy per renderer
    // and must neither reuse nor free one whose renderer is gone.
    auto texture = engine::Texture::fromPixels(1, 1, {255, 0, 0, 255});
    auto sprite = engine::Sprite::create(texture);
    sprite->setScale(40, 20);
    sprite->setPosition(20, 10);
    EXPECT_TRUE(near(render(*sprite).at(20, 10), kRed));

    texture->updatePixels({0, 255, 0, 255});
    EXPECT_TRUE(near(render(*sprite).at(20, 10), kGreen));

    auto lasting = engine::createOffscreenCanvas(40, 20, {40, 20});
    sprite->visit(*lasting, engine::Affine::identity());
    sprite.reset();
    texture.reset();  // freed while its canvas lives on
    EXPECT_TRUE(near(Image{40, 20, lasting->readPixels()}.at(20, 10), kGreen));
}

TEST_F(CanvasTest, AOnePixelStrokeSurvivesBeingDrawnSmaller) {
    // Text and thin pictures drawn on a window below the design size: a
    // one-row line of an 8-row picture drawn 4 rows high must still show,
    // whichever row it is on.
    for (int row = 0; row < 8; ++row) {
        std::vector<uint8_t> rgba(8 * 8 * 4, 0);
        for (int x = 0; x < 8; ++x)
            for (int c = 0; c < 4; ++c) rgba[(row * 8 + x) * 4 + c] = 255;  // opaque white
        auto sprite = engine::Sprite::create(engine::Texture::fromPixels(8, 8, rgba));
        sprite->setScale(0.5f);
        sprite->setPosition(20, 10);
        Image image = render(*sprite);
        int brightest = 0;
        for (int y = 8; y < 12; ++y) brightest = std::max(brightest, int(image.at(20, y).a));
        EXPECT_GE(brightest, 60) << "the stroke on row " << row << " vanished";
    }
}

TEST_F(CanvasTest, PngKeepsEveryPixelAndItsAlpha) {
    engine::SpritePtr sprite = engine::Sprite::create("quad.png");
    sprite->setScale(5);
    sprite->setPosition(10, 10);
    Image drawn = render(*sprite);  // transparent around the sprite
    std::string path = writable_ + "/deeper/folder/out.png";
    ASSERT_TRUE(engine::savePng(path, drawn.width, drawn.height, drawn.rgba));

    SDL_Surface* loaded = IMG_Load(path.c_str());
    ASSERT_NE(loaded, nullptr) << IMG_GetError();
    SDL_Surface* rgba = SDL_ConvertSurfaceFormat(loaded, SDL_PIXELFORMAT_RGBA32, 0);
    SDL_FreeSurface(loaded);
    ASSERT_NE(rgba, nullptr);
    Image read{rgba->w, rgba->h, {}};
    for (int y = 0; y < rgba->h; ++y) {
        auto* row = static_cast<const uint8_t*>(rgba->pixels) + size_t(y) * rgba->pitch;
        read.rgba.insert(read.rgba.end(), row, row + rgba->w * 4);
    }
    SDL_FreeSurface(rgba);

    ASSERT_EQ(read.width, 40);
    ASSERT_EQ(read.height, 20);
    EXPECT_EQ(read.rgba, drawn.rgba);
    EXPECT_EQ(read.at(0, 0).a, 0);
    EXPECT_TRUE(near(read.at(7, 7), kRed));
    EXPECT_EQ(read.at(12, 12).a, 128);
    EXPECT_FALSE(std::filesystem::exists(path + ".tmp"));
}

TEST_F(CanvasTest, PngRefusesMissingPixelsAndUnwritablePlaces) {
    EXPECT_FALSE(engine::savePng(writable_ + "/short.png", 4, 4, std::vector<uint8_t>(10)));
    EXPECT_FALSE(std::filesystem::exists(writable_ + "/short.png"));
    EXPECT_TRUE(logged("short.png"));
    // A folder cannot be made inside a regular file.
    EXPECT_FALSE(engine::savePng("/dev/null/x.png", 1, 1, {1, 2, 3, 4}));
}

}  // namespace
}  // namespace pomutest

namespace pomutest {
namespace {

// The software canvas keeps scaled pictures stretched at their drawn sizes;
// what it shows must be what SDL's own scaled copies show, byte for byte, on
// the first frame and on the next (drawn from the kept copies): shrunk, grown,
// tinted, half off the canvas, inside a clip and crossing it.
TEST_F(CanvasTest, ScaledCopiesShowWhatSdlsOwnScaledCopyShows) {
    constexpr int kW = 48, kH = 40, kSide = 13;
    std::vector<uint8_t> rgba(size_t(kSide) * kSide * 4);
    for (int i = 0; i < kSide * kSide; ++i) {
        const int x = i % kSide, y = i / kSide;
        const bool inside = (x - 6) * (x - 6) + (y - 6) * (y - 6) <= 36;  // a disc, transparent corners
        rgba[size_t(i) * 4 + 0] = uint8_t(x * 19), rgba[size_t(i) * 4 + 1] = uint8_t(y * 19);
        rgba[size_t(i) * 4 + 2] = uint8_t(255 - x * y), rgba[size_t(i) * 4 + 3] = inside ? uint8_t(90 + x * 12) : 0;
    }
    engine::TexturePtr texture = engine::Texture::fromPixels(kSide, kSide, rgba);
    struct Draw {
        SDL_FRect rect;  // in pixels, y down
        Color4 tint;
        bool clipped;
    };
    const Draw draws[] = {
        {{3.4f, 2.7f, 9.6f, 7.2f}, {255, 255, 255, 200}, false},   {{20, 4, 27.5f, 22.3f}, {255, 128, 40, 255}, false},
        {{-5.5f, 25, 12, 12}, {255, 255, 255, 90}, false},         {{40, -3, 11, 9}, {10, 255, 255, 160}, false},
        {{14.2f, 15.1f, 6.9f, 6.9f}, {255, 255, 255, 255}, true},  {{26, 26, 20, 9}, {255, 255, 255, 120}, true},
    };
    const SDL_Rect clip{10, 12, 24, 18};

    auto canvas = engine::createOffscreenCanvas(kW, kH, {kW, kH});
    auto drawAll = [&] {
        canvas->clear({30, 60, 90, 255});
        for (const Draw& d : draws) {
            if (d.clipped) canvas->pushClip(engine::Rect(float(clip.x), float(kH - clip.y - clip.h), float(clip.w),
                                                         float(clip.h)));
            engine::Affine at;
            at.tx = d.rect.x, at.ty = float(kH) - d.rect.y - d.rect.h;
            canvas->drawTexture(*texture, engine::Rect(0, 0, kSide, kSide), {d.rect.w, d.rect.h}, at, d.tint, false,
                                false);
            if (d.clipped) canvas->popClip();
        }
        return canvas->readPixels();
    };
    const std::vector<uint8_t> first = drawAll();
    const std::vector<uint8_t> second = drawAll();

    SDL_Surface* surface = SDL_CreateRGBSurfaceWithFormat(0, kW, kH, 32, SDL_PIXELFORMAT_RGBA32);
    SDL_Renderer* renderer = SDL_CreateSoftwareRenderer(surface);
    ASSERT_NE(renderer, nullptr) << SDL_GetError();
    SDL_Texture* plain = SDL_CreateTexture(renderer, SDL_PIXELFORMAT_RGBA32, SDL_TEXTUREACCESS_STATIC, kSide, kSide);
    SDL_UpdateTexture(plain, nullptr, rgba.data(), kSide * 4);
    SDL_SetTextureBlendMode(plain, SDL_BLENDMODE_BLEND);
    SDL_SetTextureScaleMode(plain, SDL_ScaleModeLinear);
    SDL_SetRenderDrawColor(renderer, 30, 60, 90, 255);
    SDL_RenderClear(renderer);
    for (const Draw& d : draws) {
        SDL_RenderSetClipRect(renderer, d.clipped ? &clip : nullptr);
        SDL_SetTextureColorMod(plain, d.tint.r, d.tint.g, d.tint.b);
        SDL_SetTextureAlphaMod(plain, d.tint.a);
        SDL_RenderCopyF(renderer, plain, nullptr, &d.rect);
    }
    SDL_RenderFlush(renderer);
    std::vector<uint8_t> expected(size_t(kW) * kH * 4);
    for (int y = 0; y < kH; ++y)
        std::memcpy(&expected[size_t(y) * kW * 4], static_cast<uint8_t*>(surface->pixels) + y * surface->pitch,
                    size_t(kW) * 4);
    SDL_DestroyRenderer(renderer);
    SDL_FreeSurface(surface);

    EXPECT_EQ(first, expected);
    EXPECT_EQ(second, expected);
}

}  // namespace
}  // namespace pomutest
