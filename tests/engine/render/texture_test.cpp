// Textures from files and pixels, the texture cache, and sprites of missing
// or partial images.

#include <fstream>

#include "engine/scene/Canvas.h"
#include "engine/scene/Sprite.h"
#include "tests/engine/render/RenderFixture.h"

namespace pomutest {
namespace {

using TextureTest = RenderTest;

TEST_F(TextureTest, PngSizeIsKnownAndPixelsDecodeTopRowFirst) {
    auto texture = engine::Texture::fromFile("quad.png");
    ASSERT_NE(texture, nullptr);
    EXPECT_EQ(texture->width(), 2);
    EXPECT_EQ(texture->height(), 2);
    EXPECT_EQ(texture->path(), std::string(POMU_TEST_FIXTURES) + "/render/quad.png");
    std::vector<uint8_t> expected = {255, 0, 0, 255, 0, 255, 0, 255, 0, 0, 255, 255, 255, 255, 255, 128};
    EXPECT_EQ(texture->pixels(), expected);
}

TEST_F(TextureTest, MissingAndBrokenFilesGiveNoTextureAndALogLine) {
    for (const char* name : {"no-such-picture.png", "not_a_picture.png"}) {
        SCOPED_TRACE(name);
        EXPECT_EQ(engine::Texture::fromFile(name), nullptr);
        EXPECT_TRUE(logged(name));
    }
}

TEST_F(TextureTest, PixelTexturesOfTheWrongLengthArePaddedOrCut) {
    auto shortOne = engine::Texture::fromPixels(2, 1, {9, 9, 9, 9});
    EXPECT_EQ(shortOne->pixels(), (std::vector<uint8_t>{9, 9, 9, 9, 0, 0, 0, 0}));
    auto longOne = engine::Texture::fromPixels(1, 1, std::vector<uint8_t>(12, 7));
    EXPECT_EQ(longOne->pixels().size(), 4u);
    EXPECT_EQ(engine::Texture::fromPixels(-3, 5, {})->width(), 0);
    // No bytes at all: a blank picture, transparent once read, and no image to decode.
    EXPECT_EQ(engine::Texture::fromPixels(2, 2, {})->pixels(), std::vector<uint8_t>(16, 0));
    EXPECT_FALSE(logged("Texture:"));
}

TEST_F(TextureTest, CacheSharesByKeyForgetsOnRemoveAndRetriesFailures) {
    auto& cache = engine::TextureCache::instance();
    auto first = cache.get("quad.png");
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(cache.get("quad.png"), first);
    cache.remove("quad.png");
    EXPECT_FALSE(cache.contains("quad.png"));
    auto reloaded = cache.get("quad.png");
    EXPECT_NE(reloaded, first);

    // A picture written after a failed request (a screenshot) loads on the next one.
    std::string later = writable_ + "/later.png";
    EXPECT_EQ(cache.get(later), nullptr);
    EXPECT_FALSE(cache.contains(later));
    std::filesystem::copy_file(std::string(POMU_TEST_FIXTURES) + "/render/quad.png", later);
    EXPECT_NE(cache.get(later), nullptr);
}

TEST_F(TextureTest, SpriteOfAMissingFileIsEmptyAndDrawsNothing) {
    auto sprite = engine::Sprite::create("no-such-picture.png");
    ASSERT_NE(sprite, nullptr);
    EXPECT_EQ(sprite->texture(), nullptr);
    EXPECT_EQ(sprite->contentSize(), engine::Size(0, 0));
    EXPECT_TRUE(logged("no-such-picture.png"));
    EXPECT_FALSE(sprite->initWithFile("still-missing.png"));
    sprite->setPosition(20, 10);
    auto pixels = engine::renderToPixels(*sprite, {40, 20}, 40, 20, {0, 0, 0, 0});
    EXPECT_EQ(pixels, std::vector<uint8_t>(40 * 20 * 4, 0));

    // A frame of a missing file is empty too, whatever rectangle was asked for.
    auto framed = engine::Sprite::create("no-such-picture.png", engine::Rect(0, 0, 5, 5));
    EXPECT_EQ(framed->contentSize(), engine::Size(0, 0));
}

TEST_F(TextureTest, SpriteFrameRectangleCountsFromTheTopRow) {
    // The rectangle (1, 0, 1, 1) is the top-right texel (green).
    auto sprite = engine::Sprite::create("quad.png", engine::Rect(1, 0, 1, 1));
    EXPECT_EQ(sprite->contentSize(), engine::Size(1, 1));
    EXPECT_EQ(sprite->anchorPoint(), engine::Vec2(0.5f, 0.5f));
    sprite->setScale(40, 20);
    sprite->setPosition(20, 10);
    Image image{40, 20, engine::renderToPixels(*sprite, {40, 20}, 40, 20, {0, 0, 0, 0})};
    EXPECT_TRUE(near(image.at(1, 1), {0, 255, 0, 255}));
    EXPECT_TRUE(near(image.at(38, 18), {0, 255, 0, 255}));

    // Changing the texture shows all of the new one.
    sprite->setTexture(engine::Texture::fromPixels(3, 4, {}));
    EXPECT_EQ(sprite->textureRect(), engine::Rect(0, 0, 3, 4));
    EXPECT_EQ(sprite->contentSize(), engine::Size(3, 4));
}

TEST_F(TextureTest, DrawingLetsGoOfFilePixelsOnlyWhereTheFileCanGiveThemAgain) {
    // A renderer keeps its own copy of what it was given; a picture read from a
    // file is decoded again when asked, pixels set in memory must stay as set.
    const std::vector<uint8_t> filePixels = {255, 0, 0, 255, 0, 255, 0, 255, 0, 0, 255, 255, 255, 255, 255, 128};
    const std::vector<uint8_t> memoryPixels = {10, 200, 30, 255, 10, 200, 30, 255, 10, 200, 30, 255, 10, 200, 30, 255};
    auto fromFile = engine::Texture::fromFile("quad.png");
    auto replaced = engine::Texture::fromFile("quad.png");
    replaced->updatePixels(memoryPixels);
    auto fromMemory = engine::Texture::fromPixels(2, 2, memoryPixels);
    for (const auto& texture : {fromFile, replaced, fromMemory}) {
        auto sprite = engine::Sprite::create(texture);
        sprite->setPosition(20, 10);
        for (int canvas = 0; canvas < 2; ++canvas) {  // each canvas uploads anew
            SCOPED_TRACE(canvas);
            Image image{40, 20, engine::renderToPixels(*sprite, {40, 20}, 40, 20, {0, 0, 0, 0})};
            const std::vector<uint8_t>& expected = texture == fromFile ? filePixels : memoryPixels;
            EXPECT_EQ(texture->pixels(), expected);
            // The quad's lower-left texel (the image's bottom row, first pixel) lands at (19, 10).
            EXPECT_TRUE(near(image.at(19, 10), {expected[8], expected[9], expected[10], expected[11]}));
        }
    }
}

}  // namespace
}  // namespace pomutest
