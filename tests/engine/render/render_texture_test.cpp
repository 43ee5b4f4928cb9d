// Render textures: the running scene rendered offscreen, stored bottom row
// first like the design space, saved upright, and shown through sprites.

#include <SDL.h>
#include <SDL_image.h>

#include "engine/platform/Platform.h"
#include "engine/scene/Canvas.h"
#include "engine/scene/Layer.h"
#include "engine/scene/RenderTexture.h"
#include "engine/scene/Scene.h"
#include "tests/engine/render/RenderFixture.h"

namespace pomutest {
namespace {

constexpr engine::Color4 kRed{255, 0, 0, 255}, kGreen{0, 255, 0, 255};

// Returns an Image without pixels if the file cannot be loaded, so the tests assert the size
// before they look at any pixel. Rows keep the file's order, top row first.
Image loadPng(const std::string& path) {
    Image image;
    SDL_Surface* loaded = IMG_Load(path.c_str());
    if (!loaded) return image;
    // The format in the file may vary; RGBA32 fixes the bytes as red, green, blue, alpha on any
    // machine. The conversion makes a new surface, so the loaded one can be freed at once.
    SDL_Surface* rgba = SDL_ConvertSurfaceFormat(loaded, SDL_PIXELFORMAT_RGBA32, 0);
    SDL_FreeSurface(loaded);
    image.width = rgba->w;
    image.height = rgba->h;
    for (int y = 0; y < rgba->h; ++y) {
        // Rows are copied one by one because pitch, the distance between rows in bytes, may be
        // larger than width × 4.
        auto* row = static_cast<const uint8_t*>(rgba->pixels) + size_t(y) * rgba->pitch;
        image.rgba.insert(image.rgba.end(), row, row + rgba->w * 4);
    }
    SDL_FreeSurface(rgba);
    return image;
}

/// A running scene of the 40 × 20 design: red upper half, green lower half.
class RenderTextureTest : public RenderTest {
protected:
    void SetUp() override {
        RenderTest::SetUp();
        auto scene = engine::Scene::create();
        auto upper = engine::ColorLayer::create(kRed, 40, 10);
        // Design y grows upwards, so y 10 to 20 is the upper half; the green layer stays at the
        // origin and fills 0 to 10.
        upper->setPosition(0, 10);
        scene->addChild(upper);
        scene->addChild(engine::ColorLayer::create(kGreen, 40, 10));
        engine::Director::instance().runWithScene(scene);
    }
    // Draws a node alone at one pixel per design unit on a transparent background. In the result y
    // counts down from the top, unlike positions in the scene.
    Image draw(engine::Node& node) { return {40, 20, engine::renderToPixels(node, {40, 20}, 40, 20, {0, 0, 0, 0})}; }
};

TEST_F(RenderTextureTest, RowsRunBottomToTopAndTheFileIsUpright) {
    auto rt = engine::RenderTexture::create(40, 20);
    rt->renderRunningScene();
    Image stored{40, 20, rt->texture()->pixels()};
    EXPECT_TRUE(near(stored.at(5, 0), kGreen));  // first row: the picture's bottom
    EXPECT_TRUE(near(stored.at(5, 19), kRed));

    ASSERT_TRUE(rt->saveToFile("shot.png"));  // relative: into the writable folder
    Image saved = loadPng(writable_ + "/shot.png");
    ASSERT_EQ(saved.width, 40);
    ASSERT_EQ(saved.height, 20);
    EXPECT_TRUE(near(saved.at(5, 0), kRed));
    EXPECT_TRUE(near(saved.at(5, 19), kGreen));
    EXPECT_EQ(saved.at(5, 0).a, 255);

    EXPECT_TRUE(rt->saveToFile(writable_ + "/absolute.png"));
    EXPECT_TRUE(std::filesystem::exists(writable_ + "/absolute.png"));
    // /dev/null is a device and not a folder, so no file can be created below it, whatever rights
    // the test runs with.
    EXPECT_FALSE(rt->saveToFile("/dev/null/x.png"));
}

TEST_F(RenderTextureTest, SpritesOfTheImageNeedAVerticalFlipAndCountRectanglesFromTheBottom) {
    auto rt = engine::RenderTexture::create(40, 20);
    auto sprite = rt->makeSprite();  // made before rendering: it shows what is rendered later
    rt->renderRunningScene();
    sprite->setPosition(20, 10);
    EXPECT_EQ(sprite->contentSize(), engine::Size(40, 20));
    // A sprite takes the first stored row as its top, and here that row is the picture's bottom,
    // so green appears near the upper edge.
    EXPECT_TRUE(near(draw(*sprite).at(5, 2), kGreen));  // upside down
    sprite->setFlippedY(true);
    EXPECT_TRUE(near(draw(*sprite).at(5, 2), kRed));  // upright

    // The rectangle counts stored rows, so y 0 to 10 selects the green half.
    sprite->setTextureRect({0, 0, 40, 10});  // the picture's lower half
    // The rectangle is only 10 high; doubled around its centre at y 10 it fills the canvas again,
    // so both rows checked below must be green.
    sprite->setScaleY(2);
    Image lower = draw(*sprite);
    EXPECT_TRUE(near(lower.at(5, 2), kGreen));
    EXPECT_TRUE(near(lower.at(5, 17), kGreen));
}

TEST_F(RenderTextureTest, ASmallerImageShowsTheWholeDesignArea) {
    auto rt = engine::RenderTexture::create(20, 10);
    rt->renderRunningScene();
    ASSERT_TRUE(rt->saveToFile("small.png"));
    Image saved = loadPng(writable_ + "/small.png");
    ASSERT_EQ(saved.width, 20);
    ASSERT_EQ(saved.height, 10);
    // At half scale pixel (2, 1) shows design point (5, 17), in the red half. An image cropped to
    // the lower-left 20 × 10 units would be green here.
    EXPECT_TRUE(near(saved.at(2, 1), kRed));
    EXPECT_TRUE(near(saved.at(17, 8), kGreen));
}

TEST_F(RenderTextureTest, WithoutARunningSceneTheImageIsClear) {
    auto rt = engine::RenderTexture::create(40, 20);
    // Fills the image first, so that the zeros at the end show that the second call cleared it and
    // did not merely skip it.
    rt->renderRunningScene();
    engine::Director::reset();
    rt->renderRunningScene();
    EXPECT_EQ(rt->texture()->pixels(), std::vector<uint8_t>(40 * 20 * 4, 0));
}

TEST_F(RenderTextureTest, APlatformThatNeverDrawsLeavesTheImageAsItIs) {
    engine::HeadlessPlatformOptions options;
    options.frame = {40, 20};
    // The scene from SetUp does not reach the image on such a platform, and a new texture reads as
    // zeros: 40 × 20 × 4 = 3200 bytes.
    options.render = false;
    engine::Director::instance().setPlatform(engine::createHeadlessPlatform(options));
    auto rt = engine::RenderTexture::create(40, 20);
    rt->renderRunningScene();
    EXPECT_EQ(rt->texture()->pixels(), std::vector<uint8_t>(40 * 20 * 4, 0));
}

}  // namespace
}  // namespace pomutest
