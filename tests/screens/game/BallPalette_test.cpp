// What the player's choices of look do to the game screen, measured on its
// frames: the colour-blind palette's hit and untouched balls differ in
// lightness, and with less motion a clear changes the whole screen's
// brightness only gently from one frame to the next.

#include <cmath>

#include "engine/platform/Platform.h"
#include "engine/scene/Director.h"
#include "screens/game/GameFixture.h"
#include "screens/game/ResultLayer.h"
#include "services/Motion.h"
#include "services/PlayerSettings.h"

namespace {

/// CIELAB lightness L* (0–100) of an sRGB colour.
double lightness(uint8_t r, uint8_t g, uint8_t b) {
    const auto linear = [](uint8_t c) {
        const double v = c / 255.0;
        return v <= 0.04045 ? v / 12.92 : std::pow((v + 0.055) / 1.055, 2.4);
    };
    const double y = 0.2126 * linear(r) + 0.7152 * linear(g) + 0.0722 * linear(b);
    return y > 216.0 / 24389 ? 116 * std::cbrt(y) - 16 : y * 24389.0 / 27;
}

class LookOfTheField : public GameTest {
protected:
    void TearDown() override {
        PlayerSettings::instance().reset();
        Motion::setReduced(false);
        GameTest::TearDown();
    }
    std::vector<uint8_t> frame() { return engine::Director::instance().platform()->readFrame(); }
    /// Mean L* of the frame's pixels within `radius` of the layer point `at`
    /// (640 × 1136 window: one field unit a pixel, y up).
    double meanLightness(const std::vector<uint8_t>& pixels, engine::Vec2 at, float radius) {
        double sum = 0;
        int count = 0;
        for (int y = int(at.y - radius); y <= int(at.y + radius); ++y) {
            for (int x = int(at.x - radius); x <= int(at.x + radius); ++x) {
                if (std::hypot(x - at.x, y - at.y) > radius || x < 0 || x >= 640 || y < 1 || y > 1136) continue;
                const uint8_t* p = &pixels[(size_t(1136 - y) * 640 + size_t(x)) * 4];
                sum += lightness(p[0], p[1], p[2]);
                ++count;
            }
        }
        return count ? sum / count : 0;
    }
};

// Two still balls; the dropped ball hits the left one. On the frame that
// shows it hit, the lightness of each ball's middle is measured.
TEST_F(LookOfTheField, ColourBlindPaletteSetsHitAndUntouchedBallsApartInLightness) {
    struct Case {
        bool colourBlind;
        bool apart;
    } cases[] = {{false, false}, {true, true}};
    for (const Case& c : cases) {
        start({640, 1136}, true);
        PlayerSettings::instance().colourBlindPalette = c.colourBlind;
        auto layer = play(10, {{3, 2, 0, 0, 5}, {7, 2, 0, 0, 5}}, 2);
        stepUntil([&] { return layer->isStarted(); });
        place(layer, 0, {200, bottom() + 600}, {0, 0});
        place(layer, 1, {460, bottom() + 600}, {0, 0});
        drop(200);
        stepUntil([&] { return layer->balls()[0]->type() == BallType::Hit; }, 240);
        ASSERT_EQ(layer->balls()[0]->type(), BallType::Hit);
        ASSERT_EQ(layer->balls()[1]->type(), BallType::Enemy);
        game().step(2);  // the dropped ball moves on, off the hit one's middle
        const std::vector<uint8_t> pixels = frame();
        const float radius = layer->balls()[1]->contentSize().width * layer->balls()[1]->scaleX() * 0.4f;
        const double hit = meanLightness(pixels, layer->balls()[0]->position(), radius);
        const double untouched = meanLightness(pixels, layer->balls()[1]->position(), radius);
        EXPECT_EQ(std::fabs(hit - untouched) >= 30, c.apart)
            << "colour-blind " << c.colourBlind << ": hit L* " << hit << ", untouched L* " << untouched;
    }
}

// From the drop to a second after the result shows, the mean brightness of
// the whole screen moves by at most kStep (of 255) from one frame to the next
// with less motion; without it the result comes in at once, a larger step.
TEST_F(LookOfTheField, LessMotionKeepsEveryFrameOfAClearCloseToTheLast) {
    constexpr double kStep = 3;
    for (bool reduced : {false, true}) {
        start({640, 1136}, true);
        PlayerSettings::instance().reducedMotion = reduced;
        PlayerSettings::instance().apply();
        auto layer = play(10, {{5, 2, 0, 0, 5}}, 2);
        stepUntil([&] { return layer->isStarted(); });
        place(layer, 0, {320, bottom() + 600}, {0, 0});
        drop(320);
        double before = -1, largest = 0;
        int framesSeen = 0;
        const auto measure = [&] {
            const std::vector<uint8_t> pixels = frame();
            double sum = 0;
            for (size_t i = 0; i < pixels.size(); i += 4) sum += (pixels[i] + pixels[i + 1] + pixels[i + 2]) / 3.0;
            const double mean = sum / double(pixels.size() / 4);
            if (before >= 0) largest = std::max(largest, std::fabs(mean - before));
            before = mean;
            ++framesSeen;
        };
        while (!layer->isCleared() && framesSeen < 600) {
            game().step();
            measure();
        }
        ASSERT_TRUE(layer->isCleared());
        for (int i = 0; i < 31 + 60; ++i) {
            game().step();
            measure();
        }
        ASSERT_TRUE(layer->resultLayer()->isVisible());
        EXPECT_EQ(largest <= kStep, reduced) << "less motion " << reduced << ": largest step " << largest << " over "
                                             << framesSeen << " frames";
    }
}

}  // namespace
