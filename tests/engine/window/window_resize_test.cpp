// The window as the player handles it: resized, the canvas and the frame size
// follow and the game hears of it once; F11 and Alt+Enter switch full screen
// without the game seeing the keys; a window remembered from an earlier run
// is made to fit the screen. SDL's offscreen video driver stands in for a display.

#include <SDL.h>
#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>
#include <vector>

#include "engine/audio/Audio.h"
#include "engine/platform/Platform.h"
#include "engine/scene/Canvas.h"

namespace pomutest {
namespace {

using engine::InputEvent;

class SdlWindowTest : public ::testing::Test {
protected:
    // SDL reads both variables when its video and audio subsystems start, so they must be set
    // before open() creates the platform; the final 1 overrides a value already in the
    // environment.
    void SetUp() override {
        setenv("SDL_VIDEODRIVER", "offscreen", 1);
        setenv("SDL_AUDIODRIVER", "dummy", 1);
    }
    void TearDown() override {
        platform_.reset();
        // The audio is global and outlives the fixture, so it is replaced here to keep one test's
        // audio out of the next.
        engine::setAudio(engine::createSilentAudio());
    }
    void open(engine::SdlPlatformOptions options) {
        platform_ = engine::createSdlPlatform(options);
        if (!platform_) GTEST_SKIP() << "no offscreen window on this machine";
    }
    // SDL copies the event into its queue, so the local may go out of scope; the platform handles
    // it at the next pollEvents().
    static void pushKey(Uint32 type, SDL_Keycode key, Uint16 mod = KMOD_NONE) {
        SDL_Event event{};
        event.type = type;
        event.key.state = type == SDL_KEYDOWN ? SDL_PRESSED : SDL_RELEASED;
        event.key.keysym.sym = key;
        event.key.keysym.mod = mod;
        SDL_PushEvent(&event);
    }
    std::unique_ptr<engine::Platform> platform_;
};

TEST_F(SdlWindowTest, AResizedWindowReportsItsNewFrameOnceAndDrawsAtThatSize) {
    engine::SdlPlatformOptions options;
    options.frame = {40, 20};
    options.keepsFrames = true;
    open(options);
    platform_->setFrameSize({60, 90});
    std::vector<engine::Size> resizes;
    for (const InputEvent& e : platform_->pollEvents())
        if (e.kind == InputEvent::Kind::Resize) resizes.push_back(e.frame);
    ASSERT_EQ(resizes.size(), 1u);
    EXPECT_EQ(resizes[0], engine::Size(60, 90));
    EXPECT_EQ(platform_->frameSize(), engine::Size(60, 90));
    EXPECT_TRUE(platform_->pollEvents().empty());

    platform_->setDesignSize({640, 960});
    platform_->canvas()->clear({0, 255, 0, 255});
    platform_->present();
    const std::vector<uint8_t> frame = platform_->readFrame();
    ASSERT_EQ(frame.size(), size_t(60) * 90 * 4);
    EXPECT_EQ(frame[(size_t(89) * 60 + 59) * 4 + 1], 255) << "the last pixel is drawn on";
    ASSERT_TRUE(platform_->windowPlacement().has_value());
    EXPECT_EQ(platform_->windowPlacement()->size, engine::Size(60, 90));
}

TEST_F(SdlWindowTest, F11AndAltEnterSwitchFullScreenUnseenByTheGame) {
    engine::SdlPlatformOptions options;
    options.frame = {40, 20};
    open(options);
    SDL_Window* window = nullptr;  // the one window there is
    // Platform does not hand out its SDL window, so ids are tried in turn; an unused id gives null
    // and the search goes on.
    for (Uint32 id = 1; id < 1000 && !window; ++id) window = SDL_GetWindowFromID(id);
    ASSERT_NE(window, nullptr);
    auto fullScreen = [&] { return (SDL_GetWindowFlags(window) & SDL_WINDOW_FULLSCREEN) != 0; };
    // Polling is also what makes the platform act on the pushed keys, so this has to run before
    // fullScreen() is asked. Events of other kinds, such as a resize, are not counted.
    auto keysSeen = [&] {
        int keys = 0;
        for (const InputEvent& e : platform_->pollEvents()) keys += e.kind == InputEvent::Kind::Key;
        return keys;
    };

    pushKey(SDL_KEYDOWN, SDLK_F11);
    pushKey(SDL_KEYUP, SDLK_F11);
    EXPECT_EQ(keysSeen(), 0);
    EXPECT_TRUE(fullScreen());
    // The window's size before full screen stays the one remembered.
    ASSERT_TRUE(platform_->windowPlacement().has_value());
    EXPECT_EQ(platform_->windowPlacement()->size, engine::Size(40, 20));

    // Starts from the full screen F11 left behind, so the other shortcut is tested on the way back
    // to a window.
    pushKey(SDL_KEYDOWN, SDLK_RETURN, KMOD_LALT);
    pushKey(SDL_KEYUP, SDLK_RETURN, KMOD_LALT);
    EXPECT_EQ(keysSeen(), 0);
    EXPECT_FALSE(fullScreen());
}

TEST_F(SdlWindowTest, ARememberedWindowIsMadeToFitTheScreen) {
    // Video is started only to measure the display and closed again before the platform starts it
    // for itself. If it fails to start, the bounds query fails too and the test is skipped.
    SDL_InitSubSystem(SDL_INIT_VIDEO);
    SDL_Rect usable{};
    const bool haveDisplay = SDL_GetDisplayUsableBounds(0, &usable) == 0;
    SDL_QuitSubSystem(SDL_INIT_VIDEO);
    if (!haveDisplay) GTEST_SKIP() << "no offscreen display on this machine";

    engine::SdlPlatformOptions options;
    // Too large both ways: a usable area of 1024x768 would ask for 3072x2304, so moving the window
    // alone could not make it fit.
    options.frame = {float(usable.w) * 3, float(usable.h) * 3};
    options.position = engine::Vec2(-50000, 70000);  // on a screen since unplugged
    options.fitScreen = true;
    open(options);
    ASSERT_TRUE(platform_->windowPlacement().has_value());
    const engine::Rect placed = *platform_->windowPlacement();
    EXPECT_LE(placed.size.width, float(usable.w));
    EXPECT_LE(placed.size.height, float(usable.h));
    EXPECT_GE(placed.origin.x, float(usable.x));
    EXPECT_GE(placed.origin.y, float(usable.y));
    EXPECT_LE(placed.origin.x + placed.size.width, float(usable.x + usable.w));
    EXPECT_LE(placed.origin.y + placed.size.height, float(usable.y + usable.h));
}

}  // namespace
}  // namespace pomutest

namespace pomutest {
namespace {

// The window keeps the frame shown last until something covers it up or
// changes its size: then the next frame must be drawn whole again.
TEST_F(SdlWindowTest, TheWindowKeepsItsFrameUntilUncoveredOrResized) {
    engine::SdlPlatformOptions options;
    options.frame = {40, 20};
    open(options);
    EXPECT_FALSE(platform_->showsLastFrame()) << "nothing shown yet";
    platform_->canvas()->clear({0, 255, 0, 255});
    platform_->present();
    EXPECT_TRUE(platform_->showsLastFrame());
    platform_->pollEvents();
    EXPECT_TRUE(platform_->showsLastFrame()) << "no event in between";

    SDL_Window* window = nullptr;
    for (Uint32 id = 1; id < 1000 && !window; ++id) window = SDL_GetWindowFromID(id);
    ASSERT_NE(window, nullptr);
    SDL_Event exposed{};
    exposed.type = SDL_WINDOWEVENT;
    exposed.window.event = SDL_WINDOWEVENT_EXPOSED;
    exposed.window.windowID = SDL_GetWindowID(window);
    SDL_PushEvent(&exposed);
    platform_->pollEvents();
    EXPECT_FALSE(platform_->showsLastFrame()) << "uncovered";

    platform_->present();
    platform_->setFrameSize({60, 90});
    platform_->pollEvents();
    EXPECT_FALSE(platform_->showsLastFrame()) << "resized";
}

}  // namespace
}  // namespace pomutest
