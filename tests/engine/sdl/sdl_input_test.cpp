// Translation of SDL events into the engine's input: design coordinates under
// exact fit (y up), the mouse as touch 0, fingers as touches 1 and up, keys,
// and background/foreground only on a change. No window is needed.

#include <gtest/gtest.h>

#include "engine/platform/sdl/SdlInput.h"

namespace pomutest {
namespace {

using engine::InputEvent;
using engine::TouchPhase;

// A 320 × 568 window showing the 640 × 1136 design: one point is two units.
const engine::Size kWindow{320, 568};

SDL_Event mouseButton(Uint32 type, int x, int y, Uint8 button = SDL_BUTTON_LEFT, Uint32 which = 0) {
    SDL_Event e{};
    e.type = type;
    e.button.button = button;
    e.button.which = which;
    e.button.x = x;
    e.button.y = y;
    return e;
}
SDL_Event mouseMotion(int x, int y) {
    SDL_Event e{};
    e.type = SDL_MOUSEMOTION;
    e.motion.x = x;
    e.motion.y = y;
    e.motion.state = SDL_BUTTON_LMASK;
    return e;
}
SDL_Event finger(Uint32 type, SDL_FingerID id, float x, float y) {
    SDL_Event e{};
    e.type = type;
    e.tfinger.fingerId = id;
    e.tfinger.x = x;
    e.tfinger.y = y;
    return e;
}
SDL_Event key(Uint32 type, SDL_Keycode sym, Uint8 repeat = 0) {
    SDL_Event e{};
    e.type = type;
    e.key.keysym.sym = sym;
    e.key.repeat = repeat;
    return e;
}
SDL_Event window(Uint8 what) {
    SDL_Event e{};
    e.type = SDL_WINDOWEVENT;
    e.window.event = what;
    return e;
}

class SdlInputTest : public ::testing::Test {
protected:
    SdlInputTest() { input.setDesignSize({640, 1136}); }
    std::optional<InputEvent> feed(const SDL_Event& e) { return input.translate(e, kWindow); }
    engine::SdlInput input;
};

TEST_F(SdlInputTest, LeftButtonIsTouchZeroInDesignCoordinates) {
    EXPECT_FALSE(feed(mouseMotion(10, 10)));  // moving without a press is no touch
    auto began = feed(mouseButton(SDL_MOUSEBUTTONDOWN, 80, 142));
    ASSERT_TRUE(began);
    EXPECT_EQ(began->kind, InputEvent::Kind::Touch);
    EXPECT_EQ(began->phase, TouchPhase::Began);
    EXPECT_EQ(began->touchId, 0);
    EXPECT_EQ(began->location, engine::Vec2(160, 852));  // (80 × 2, (568 − 142) × 2)

    auto moved = feed(mouseMotion(0, 568));
    ASSERT_TRUE(moved);
    EXPECT_EQ(moved->phase, TouchPhase::Moved);
    EXPECT_EQ(moved->location, engine::Vec2(0, 0));

    EXPECT_FALSE(feed(mouseButton(SDL_MOUSEBUTTONDOWN, 5, 5, SDL_BUTTON_RIGHT)));
    EXPECT_FALSE(feed(mouseButton(SDL_MOUSEBUTTONDOWN, 5, 5, SDL_BUTTON_LEFT, SDL_TOUCH_MOUSEID)));
    auto ended = feed(mouseButton(SDL_MOUSEBUTTONUP, 320, 0));
    ASSERT_TRUE(ended);
    EXPECT_EQ(ended->phase, TouchPhase::Ended);
    EXPECT_EQ(ended->location, engine::Vec2(640, 1136));
    EXPECT_FALSE(feed(mouseButton(SDL_MOUSEBUTTONUP, 320, 0)));  // released once only
    EXPECT_FALSE(feed(mouseMotion(10, 10)));
}

TEST_F(SdlInputTest, FingersGetTheSmallestFreeIdFromOne) {
    auto first = feed(finger(SDL_FINGERDOWN, 501, 0.5f, 0.25f));
    ASSERT_TRUE(first);
    EXPECT_EQ(first->touchId, 1);
    EXPECT_EQ(first->location, engine::Vec2(320, 852));
    EXPECT_EQ(feed(finger(SDL_FINGERDOWN, 777, 0, 0))->touchId, 2);
    EXPECT_EQ(feed(finger(SDL_FINGERMOTION, 501, 0.1f, 0.1f))->phase, TouchPhase::Moved);

    auto lifted = feed(finger(SDL_FINGERUP, 501, 0.1f, 0.1f));
    EXPECT_EQ(lifted->phase, TouchPhase::Ended);
    EXPECT_EQ(lifted->touchId, 1);
    EXPECT_FALSE(feed(finger(SDL_FINGERMOTION, 501, 0.2f, 0.2f)));  // a lifted finger moves no more
    EXPECT_EQ(feed(finger(SDL_FINGERDOWN, 900, 0, 0))->touchId, 1);
    EXPECT_EQ(feed(finger(SDL_FINGERMOTION, 777, 0, 0))->touchId, 2);
}

TEST_F(SdlInputTest, KeysPressAndReleaseWithoutRepeats) {
    struct Case {
        SDL_Event event;
        bool delivered;
        engine::KeyCode key;
        bool released;
    };
    for (const Case& c : {Case{key(SDL_KEYDOWN, SDLK_ESCAPE), true, engine::KeyCode::Back, false},
                          Case{key(SDL_KEYDOWN, SDLK_ESCAPE, 1), false, {}, false},
                          Case{key(SDL_KEYUP, SDLK_ESCAPE), true, engine::KeyCode::Back, true},
                          Case{key(SDL_KEYUP, SDLK_AC_BACK), true, engine::KeyCode::Back, true},
                          Case{key(SDL_KEYUP, SDLK_RETURN), true, engine::KeyCode::Enter, true},
                          Case{key(SDL_KEYUP, SDLK_SPACE), true, engine::KeyCode::Space, true},
                          Case{key(SDL_KEYUP, SDLK_q), false, {}, false}}) {
        auto e = feed(c.event);
        SCOPED_TRACE(c.event.key.keysym.sym);
        ASSERT_EQ(bool(e), c.delivered);
        if (!e) continue;
        EXPECT_EQ(e->kind, InputEvent::Kind::Key);
        EXPECT_EQ(e->key, c.key);
        EXPECT_EQ(e->released, c.released);
    }
}

TEST_F(SdlInputTest, BackgroundAndForegroundOnlyOnAChange) {
    EXPECT_FALSE(feed(window(SDL_WINDOWEVENT_SHOWN)));  // already in the foreground
    EXPECT_EQ(feed(window(SDL_WINDOWEVENT_MINIMIZED))->kind, InputEvent::Kind::Background);
    EXPECT_FALSE(feed(window(SDL_WINDOWEVENT_HIDDEN)));
    EXPECT_EQ(feed(window(SDL_WINDOWEVENT_RESTORED))->kind, InputEvent::Kind::Foreground);
    EXPECT_FALSE(feed(window(SDL_WINDOWEVENT_SHOWN)));
    SDL_Event quit{};
    quit.type = SDL_QUIT;
    EXPECT_EQ(feed(quit)->kind, InputEvent::Kind::Quit);
}

}  // namespace
}  // namespace pomutest
