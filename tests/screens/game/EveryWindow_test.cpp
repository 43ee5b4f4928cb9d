// One game on every window: drops of a tutorial stage, a wall-bounce stage
// and a crowded stage, played headless on the game screen on six window
// shapes, give the very events on the very frames that the model gives
// alone; a resize in the middle of an attempt changes none of them.

#include <gtest/gtest.h>

#include <optional>
#include <vector>

#include "engine/platform/Platform.h"
#include "engine/scene/Director.h"
#include "play/PlayDrop.h"
#include "play/StageSource.h"
#include "screens/game/HeadlessGame.h"
#include "screens/game/WindowScreens.h"

namespace {

struct Window {
    const char* name;
    engine::Size frame;  // pixels
};
constexpr Window kWindows[] = {{"640x1136", {640, 1136}},   {"1280x800", {1280, 800}}, {"1920x1080", {1920, 1080}},
                               {"2340x1080", {2340, 1080}}, {"1080x2340", {1080, 2340}}, {"390x844", {390, 844}}};

struct Case {
    int stage;
    Drop drop;
};
// Tutorial stage 3, stage 5's balls bouncing off the walls, stage 41's nine balls:
// clearing drops, and drops that lose.
constexpr Case kCases[] = {{3, {2, 320, 0.1}}, {3, {0, 40, 1.0}},   {5, {2, 496, 4.4}},
                           {5, {1, 200, 2.0}}, {41, {2, 376, 2.0}}, {41, {1, 100, 3.0}}};

/// The events of `c` played on the game screen of a window of `frame`
/// pixels, the window resized to `resizeTo` at frame 90 when given.
std::vector<AttemptEvent> playOnScreen(const Case& c, engine::Size frame, std::optional<engine::Size> resizeTo) {
    std::vector<AttemptEvent> events;
    onOwnThread([&] {
        HeadlessGameOptions options;
        options.resourceDir = POMU_RESOURCE_DIR;
        options.frame = frame;
        HeadlessGame game(options);
        std::shared_ptr<GameLayer> layer = game.openStage(c.stage);
        ASSERT_TRUE(game.chooseSize(c.drop.sizeTag));
        const uint64_t liftFrame = liftFrameOf(c.drop.at);
        bool pressed = false;
        for (uint64_t f = 0; f < 30 * 60 && layer->attemptsFinished() == 0; ++f) {
            if (resizeTo && f == 90) engine::Director::instance().platform()->setFrameSize(*resizeTo);
            if (layer->ballInHand()) {
                if (pressed) {
                    game.lift(c.drop.x);
                    pressed = false;
                } else if (f + 1 >= liftFrame && layer->acceptsTouches()) {
                    game.press(c.drop.x);
                    pressed = true;
                }
            }
            game.step();
        }
        ASSERT_EQ(game.layer(), layer);
        events = layer->attempt()->events();
    });
    return events;
}

TEST(EveryWindow, TheSameDropGivesTheSameEventsOnEveryWindow) {
    for (const Case& c : kCases) {
        StageSource source;
        source.stage = c.stage;
        AttemptStage stage;
        std::string error;
        ASSERT_TRUE(attemptStageOf(source, POMU_RESOURCE_DIR, stage, error)) << error;
        std::vector<AttemptEvent> model;
        const PlayedDrop played = playDrop(stage, c.drop, 30, &model);
        ASSERT_TRUE(played.decided()) << "stage " << c.stage;
        for (const Window& w : kWindows) {
            EXPECT_EQ(playOnScreen(c, w.frame, std::nullopt), model) << "stage " << c.stage << " x " << c.drop.x << " on " << w.name;
        }
        // Resized in the middle of the attempt: wider, then taller than the first.
        EXPECT_EQ(playOnScreen(c, {640, 1136}, engine::Size(1920, 1080)), model) << "stage " << c.stage << " resized";
        EXPECT_EQ(playOnScreen(c, {1280, 800}, engine::Size(1080, 2340)), model) << "stage " << c.stage << " resized";
    }
}

}  // namespace
