// Windows of every shape show the whole 640-unit field and every screen
// element: phone-shaped windows (narrower than 9:16) scale by width and keep
// black margins above and below the field, in which no ball shows.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

#include "engine/scene/Director.h"
#include "engine/scene/RenderTexture.h"
#include "engine/scene/Texture.h"
#include "layout/FieldLayout.h"
#include "overlays/TarviAlert.h"
#include "screens/game/GameLayer.h"
#include "screens/game/HeadlessGame.h"
#include "screens/game/WindowScreens.h"
#include "screens/menu/MenuLayer.h"
#include "screens/stages/StageLayer.h"
#include "services/DataManager.h"
#include "stagedoc/LevelFile.h"
#include "support/OnWindow.h"
#include "text/Utility.h"

namespace {

struct WindowCase {
    const char* name;
    engine::Size frame;  // pixels
    float scale;         // the field's scale on the design size 640 × 640·h/w
};

// The case's name stands for it in test names and failure messages.
void PrintTo(const WindowCase& c, std::ostream* os) { *os << c.name; }

class WindowShapes : public ::testing::TestWithParam<WindowCase> {};

/// A headless game that draws, on a frame of `frame` pixels.
HeadlessGameOptions drawnOn(engine::Size frame) {
    HeadlessGameOptions options;
    options.resourceDir = POMU_RESOURCE_DIR;
    options.frame = frame;
    options.render = true;
    return options;
}

TEST_P(WindowShapes, TheGameScreenShowsTheWholeFieldAndNoBallInTheMargins) {
    const WindowCase& c = GetParam();
    onOwnThread([&] {
        HeadlessGame game(drawnOn(c.frame));
        // Balls at both walls and one wholly below the field's bottom edge.
        game.setLevelText(7, formatLevelText({{0, 1, 0, 0, 5}, {10, 1, 0, 0, 5}, {5, 4, 0, 0, 5}}));
        std::shared_ptr<GameLayer> layer = game.openStage(7);
        ASSERT_TRUE(game.chooseSize(0));
        game.step();

        const engine::Size win = engine::Director::instance().winSize();
        EXPECT_FLOAT_EQ(field::scale(), c.scale);
        EXPECT_FLOAT_EQ(layer->scaleX(), c.scale);
        expectOnWindow(*layer->stopButton(), "stop button");
        expectOnWindow(*layer->stageLabel(), "stage label");
        expectOnWindow(*layer->tryButton(), "try bar");
        // The walls' inner faces, field x 0 and 640, are the window's edges at most.
        EXPECT_GE(layer->convertToWorldSpace({0, win.height / 2}).x, -0.01f);
        EXPECT_LE(layer->convertToWorldSpace({640, win.height / 2}).x, win.width + 0.01f);

        // The strips of the window above and below the field are black, though
        // a ball sits wholly below the field's bottom edge.
        const BallSpritePtr& low = layer->balls().at(2);
        EXPECT_LT(low->position().y + 30, field::bottom());
        auto picture = engine::RenderTexture::create(int(win.width), int(win.height));
        picture->renderRunningScene();
        const std::vector<uint8_t>& pixels = picture->texture()->pixels();
        const int width = picture->width(), height = picture->height();
        const int margin = int((win.height - 1136 * c.scale) / 2);
        int lit = 0;
        for (int y = 0; y < height; ++y) {
            if (y >= margin && y < height - margin) continue;
            for (int x = 0; x < width; ++x) {
                const uint8_t* p = &pixels[(size_t(y) * width + x) * 4];
                lit += (p[0] | p[1] | p[2]) != 0;
            }
        }
        EXPECT_EQ(lit, 0) << "pixels lit in the " << margin << "-unit margins";
    });
}

// The share picture is the field's column, a pixel a field unit, opaque on
// every window; its square shows on the share panel.
TEST_P(WindowShapes, TheSharePictureIsTheOpaqueField) {
    const WindowCase& c = GetParam();
    onOwnThread([&] {
        HeadlessGame game(drawnOn(c.frame));
        game.setLevelText(7, formatLevelText({{2, 1, 0, 0, 5}, {8, 1, 0, 0, 5}}));
        std::shared_ptr<GameLayer> layer = game.openStage(7);
        ASSERT_TRUE(game.chooseSize(0));
        game.step(30);
        layer->getScreenshot(0);
        layer->addSS();

        const engine::RenderTexturePtr& picture = layer->renderTexture();
        EXPECT_EQ(picture->width(), 640);
        EXPECT_EQ(picture->height(), int(std::lround(engine::Director::instance().winSize().height / c.scale)));
        const std::vector<uint8_t>& pixels = picture->texture()->pixels();
        // Blending over the black ground leaves a few levels of rounding at most.
        size_t seeThrough = 0;
        for (size_t i = 3; i < pixels.size(); i += 4) seeThrough += pixels[i] < 250;
        EXPECT_EQ(seeThrough, 0u) << "of " << pixels.size() / 4 << " pixels";
        auto* square = dynamic_cast<engine::Sprite*>(layer->sharePanel()->childByTag(GameLayer::kPictureTag).get());
        ASSERT_NE(square, nullptr);
        EXPECT_EQ(square->textureRect().size, engine::Size(640, 640));
    });
}

TEST_P(WindowShapes, TheStageGridAndTheAlertFitTheWindow) {
    const WindowCase& c = GetParam();
    onOwnThread([&] {
        HeadlessGameOptions options;
        options.resourceDir = POMU_RESOURCE_DIR;
        options.frame = c.frame;
        HeadlessGame game(options);
        std::shared_ptr<StageLayer> page = openClearedGrid(game);
        ASSERT_NE(page, nullptr);

        EXPECT_FLOAT_EQ(page->scaleX(), c.scale);
        expectOnWindow(*page->soundButton(), "sound button");
        expectOnWindow(*page->title(), "title");
        // Every tile of the open rows whole in the grid's view (none clipped
        // at its edge), the middle column under the title's centre.
        const engine::Rect view = onWindow(*page->scrollView(), page->scrollView()->viewSize());
        const engine::Rect title = onWindow(*page->title(), page->title()->contentSize());
        for (int n = 1; n <= 25; ++n) {
            engine::Sprite* tile = page->tileFor(n);
            ASSERT_NE(tile, nullptr) << n;
            expectOnWindow(*tile, ("tile " + std::to_string(n)).c_str());
            const engine::Rect shown = onWindow(*tile, tile->contentSize());
            EXPECT_TRUE(view.contains(shown.origin) && view.contains({shown.maxX(), shown.maxY()}))
                << "tile " << n << " is cut by the grid's view";
            if (n % 5 == 3) {
                EXPECT_NEAR(shown.origin.x + shown.size.width / 2, title.origin.x + title.size.width / 2, 0.5f);
            }
        }

        showReviewAlert(page.get());
        game.step();
        expectAlertFits("grid");
    });
}

INSTANTIATE_TEST_SUITE_P(
    Frames, WindowShapes,
    ::testing::Values(WindowCase{"Phone1080x2340", {1080, 2340}, 1}, WindowCase{"Phone1440x3200", {1440, 3200}, 1},
                      WindowCase{"NineBySixteen", {640, 1136}, 1},
                      WindowCase{"ThreeByFour", {768, 1024}, 1024 * 640.0f / 768 / 1136},
                      WindowCase{"Tablet820x1180", {820, 1180}, 1180 * 640.0f / 820 / 1136},
                      WindowCase{"Desktop1280x720", {1280, 720}, 720 * 640.0f / 1280 / 1136},
                      WindowCase{"LandscapePhone844x390", {844, 390}, 390 * 640.0f / 844 / 1136}),
    [](const ::testing::TestParamInfo<WindowCase>& info) { return std::string(info.param.name); });

}  // namespace
