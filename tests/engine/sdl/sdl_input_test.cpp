// Translation of SDL events into the engine's input: design coordinates under
// exact fit (y up), the mouse as touch 0, fingers as touches 1 and up, keys,
// and background/foreground only on a change. No window is needed.

#include <gtest/gtest.h>

#include <cstdio>

#include "engine/platform/sdl/SdlInput.h"

namespace pomutest {
namespace {

using engine::InputEvent;
using engine::TouchPhase;

// A 320 × 568 window showing the 640 × 1136 design: one point is two units.
const engine::Size kWindow{320, 568};

// The event is zeroed first, so fields not set here read as 0. Positions are in window points with
// y running down; the defaults describe the left button of an ordinary mouse.
SDL_Event mouseButton(Uint32 type, int x, int y, Uint8 button = SDL_BUTTON_LEFT, Uint32 which = 0) {
    SDL_Event e{};
    e.type = type;
    e.button.button = button;
    e.button.which = which;
    e.button.x = x;
    e.button.y = y;
    return e;
}
// The state claims a held left button in every motion, even where a test has pressed nothing. The
// translation must therefore go by the presses it has seen, not by this mask.
SDL_Event mouseMotion(int x, int y) {
    SDL_Event e{};
    e.type = SDL_MOUSEMOTION;
    e.motion.x = x;
    e.motion.y = y;
    e.motion.state = SDL_BUTTON_LMASK;
    return e;
}
// SDL gives finger positions as fractions of the window from 0 to 1, not as points like the mouse.
SDL_Event finger(Uint32 type, SDL_FingerID id, float x, float y) {
    SDL_Event e{};
    e.type = type;
    e.tfinger.fingerId = id;
    e.tfinger.x = x;
    e.tfinger.y = y;
    return e;
}
// A nonzero `repeat` marks the presses a held key keeps sending. The modifiers stay 0, so this is
// a key without Ctrl or Shift.
SDL_Event key(Uint32 type, SDL_Keycode sym, Uint8 repeat = 0) {
    SDL_Event e{};
    e.type = type;
    e.key.keysym.sym = sym;
    e.key.repeat = repeat;
    return e;
}
// Press and release differ only in the event type; the button's own state field is left at 0.
SDL_Event padButton(Uint32 type, Uint8 button) {
    SDL_Event e{};
    e.type = type;
    e.cbutton.button = button;
    return e;
}
// An axis runs from -32768 to 32767 and rests near 0. `pad` tells controllers apart, since each
// one's stick is tracked separately.
SDL_Event padAxis(Uint8 axis, Sint16 value, SDL_JoystickID pad = 0) {
    SDL_Event e{};
    e.type = SDL_CONTROLLERAXISMOTION;
    e.caxis.which = pad;
    e.caxis.axis = axis;
    e.caxis.value = value;
    return e;
}
// SDL sends all window changes under one event type; what happened is in the `event` field.
SDL_Event window(Uint8 what) {
    SDL_Event e{};
    e.type = SDL_WINDOWEVENT;
    e.window.event = what;
    return e;
}

// GoogleTest builds a new fixture for each test, so each starts with a fresh SdlInput. Within a
// test that object remembers the held button, the fingers, the chords, the sticks and whether the
// app is in the background, so the order in which events are fed is part of what is tested.
class SdlInputTest : public ::testing::Test {
protected:
    // The design size must be known before the first position is translated; with kWindow it makes
    // both scales exactly 2.
    SdlInputTest() { input.setDesignSize({640, 1136}); }
    // An empty result means that the event gives the engine nothing. The window size goes in with
    // each call.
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

    // The window's lower left corner is the design's origin: (568 − 568) × 2 = 0.
    auto moved = feed(mouseMotion(0, 568));
    ASSERT_TRUE(moved);
    EXPECT_EQ(moved->phase, TouchPhase::Moved);
    EXPECT_EQ(moved->location, engine::Vec2(0, 0));

    // Neither press may start a touch or disturb the one held: the right button does not count,
    // and SDL_TOUCH_MOUSEID marks mouse events that SDL makes up from a finger, which would
    // otherwise be counted twice.
    EXPECT_FALSE(feed(mouseButton(SDL_MOUSEBUTTONDOWN, 5, 5, SDL_BUTTON_RIGHT)));
    EXPECT_FALSE(feed(mouseButton(SDL_MOUSEBUTTONDOWN, 5, 5, SDL_BUTTON_LEFT, SDL_TOUCH_MOUSEID)));
    auto ended = feed(mouseButton(SDL_MOUSEBUTTONUP, 320, 0));
    ASSERT_TRUE(ended);
    EXPECT_EQ(ended->phase, TouchPhase::Ended);
    EXPECT_EQ(ended->location, engine::Vec2(640, 1136));
    EXPECT_FALSE(feed(mouseButton(SDL_MOUSEBUTTONUP, 320, 0)));  // released once only
    // The mouse moves again after the release, and with no touch held this is dropped just like
    // the motion before the first press.
    EXPECT_FALSE(feed(mouseMotion(10, 10)));
}

TEST_F(SdlInputTest, FingersGetTheSmallestFreeIdFromOne) {
    // SDL's finger ids can be any number, so 501 is mapped to the small id 1. The position is 0.5
    // × 640 = 320 across and (1 − 0.25) × 1136 = 852 up.
    auto first = feed(finger(SDL_FINGERDOWN, 501, 0.5f, 0.25f));
    ASSERT_TRUE(first);
    EXPECT_EQ(first->touchId, 1);
    EXPECT_EQ(first->location, engine::Vec2(320, 852));
    // Id 1 is still held by finger 501, so the second finger gets 2.
    EXPECT_EQ(feed(finger(SDL_FINGERDOWN, 777, 0, 0))->touchId, 2);
    EXPECT_EQ(feed(finger(SDL_FINGERMOTION, 501, 0.1f, 0.1f))->phase, TouchPhase::Moved);

    auto lifted = feed(finger(SDL_FINGERUP, 501, 0.1f, 0.1f));
    EXPECT_EQ(lifted->phase, TouchPhase::Ended);
    EXPECT_EQ(lifted->touchId, 1);
    EXPECT_FALSE(feed(finger(SDL_FINGERMOTION, 501, 0.2f, 0.2f)));  // a lifted finger moves no more
    // Lifting finger 501 freed id 1, and the new finger takes it although 2 is in use. Finger 777
    // keeps its 2: ids never shift while a finger is down.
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
    // All rows go through the same SdlInput. The AC_BACK, Return and Space rows release keys that
    // were never pressed here, and those releases are delivered all the same. F5 gives nothing
    // because the engine has no key for it.
    for (const Case& c : {Case{key(SDL_KEYDOWN, SDLK_ESCAPE), true, engine::KeyCode::Back, false},
                          Case{key(SDL_KEYDOWN, SDLK_ESCAPE, 1), false, {}, false},
                          Case{key(SDL_KEYUP, SDLK_ESCAPE), true, engine::KeyCode::Back, true},
                          Case{key(SDL_KEYUP, SDLK_AC_BACK), true, engine::KeyCode::Back, true},
                          Case{key(SDL_KEYUP, SDLK_RETURN), true, engine::KeyCode::Enter, true},
                          Case{key(SDL_KEYUP, SDLK_SPACE), true, engine::KeyCode::Space, true},
                          Case{key(SDL_KEYDOWN, SDLK_LEFT), true, engine::KeyCode::Left, false},
                          Case{key(SDL_KEYDOWN, SDLK_RIGHT), true, engine::KeyCode::Right, false},
                          Case{key(SDL_KEYDOWN, SDLK_UP), true, engine::KeyCode::Up, false},
                          Case{key(SDL_KEYUP, SDLK_DOWN), true, engine::KeyCode::Down, true},
                          Case{key(SDL_KEYDOWN, SDLK_p), true, engine::KeyCode::LetterP, false},
                          Case{key(SDL_KEYUP, SDLK_a), true, engine::KeyCode::LetterA, true},
                          Case{key(SDL_KEYDOWN, SDLK_q), true, engine::KeyCode::LetterQ, false},
                          Case{key(SDL_KEYDOWN, SDLK_LEFT, 1), false, {}, false},
                          Case{key(SDL_KEYUP, SDLK_F5), false, {}, false}}) {
        auto e = feed(c.event);
        SCOPED_TRACE(c.event.key.keysym.sym);
        ASSERT_EQ(bool(e), c.delivered);
        // Rows that expect nothing end here; their key and released values are only fillers.
        if (!e) continue;
        EXPECT_EQ(e->kind, InputEvent::Kind::Key);
        EXPECT_EQ(e->key, c.key);
        EXPECT_EQ(e->released, c.released);
    }
}

TEST_F(SdlInputTest, DigitsLettersDeleteAndTheUndoRedoAndSaveChords) {
    // Adds modifiers to a plain key event. A release with `mod` 0 stands for Ctrl having been let
    // go before the letter.
    auto chord = [](Uint32 type, SDL_Keycode sym, Uint16 mod) {
        SDL_Event e = key(type, sym);
        e.key.keysym.mod = mod;
        return e;
    };
    struct Case {
        SDL_Event event;
        bool delivered;
        engine::KeyCode key;
        bool released;
    };
    using engine::KeyCode;
    // The order of the rows matters, because a release reports what its press became, whatever the
    // modifiers are by then. Z pressed with Ctrl and Shift is Redo, and its release with Ctrl
    // alone is still Redo, not Undo. The keypad digits give the same keys as the top row, and
    // Backspace and Delete share one key.
    for (const Case& c : {Case{key(SDL_KEYDOWN, SDLK_0), true, KeyCode::Digit0, false},
                          Case{key(SDL_KEYUP, SDLK_7), true, KeyCode::Digit7, true},
                          Case{key(SDL_KEYDOWN, SDLK_KP_9), true, KeyCode::Digit9, false},
                          Case{key(SDL_KEYDOWN, SDLK_KP_0), true, KeyCode::Digit0, false},
                          Case{key(SDL_KEYDOWN, SDLK_DELETE), true, KeyCode::Delete, false},
                          Case{key(SDL_KEYUP, SDLK_BACKSPACE), true, KeyCode::Delete, true},
                          Case{key(SDL_KEYDOWN, SDLK_z), true, KeyCode::LetterZ, false},  // a plain Z is its letter
                          Case{key(SDL_KEYUP, SDLK_z), true, KeyCode::LetterZ, true},
                          Case{chord(SDL_KEYDOWN, SDLK_z, KMOD_LCTRL), true, KeyCode::Undo, false},
                          // Ctrl let go first: the release is still the chord's.
                          Case{chord(SDL_KEYUP, SDLK_z, 0), true, KeyCode::Undo, true},
                          Case{chord(SDL_KEYDOWN, SDLK_z, KMOD_RCTRL | KMOD_LSHIFT), true, KeyCode::Redo, false},
                          Case{chord(SDL_KEYUP, SDLK_z, KMOD_RCTRL), true, KeyCode::Redo, true},
                          Case{key(SDL_KEYDOWN, SDLK_s), true, KeyCode::LetterS, false},  // and a plain S
                          Case{key(SDL_KEYUP, SDLK_s), true, KeyCode::LetterS, true},
                          Case{chord(SDL_KEYDOWN, SDLK_s, KMOD_LCTRL), true, KeyCode::Save, false},
                          Case{chord(SDL_KEYUP, SDLK_s, 0), true, KeyCode::Save, true},
                          Case{chord(SDL_KEYDOWN, SDLK_s, KMOD_LCTRL | KMOD_RSHIFT), true, KeyCode::SaveAs, false},
                          Case{chord(SDL_KEYUP, SDLK_s, KMOD_RSHIFT), true, KeyCode::SaveAs, true}}) {
        auto e = feed(c.event);
        // The same key appears both pressed and released, so the trace names the direction as well
        // as the key code.
        SCOPED_TRACE(std::to_string(c.event.key.keysym.sym) + (c.event.type == SDL_KEYUP ? " up" : " down"));
        ASSERT_EQ(bool(e), c.delivered);
        if (!e) continue;
        EXPECT_EQ(e->key, c.key);
        EXPECT_EQ(e->released, c.released);
    }
    EXPECT_EQ(engine::digitOfKey(KeyCode::Digit4), 4);
    // A key that is no digit gives -1, since 0 is itself a digit; letterOfKey can use 0 because no
    // letter has that value.
    EXPECT_EQ(engine::digitOfKey(KeyCode::Delete), -1);
    EXPECT_EQ(engine::letterOfKey(KeyCode::LetterZ), 'Z');
    EXPECT_EQ(engine::letterOfKey(KeyCode::Digit4), 0);
    // Going from key to name and back must return the same key, so the two lookups have to agree
    // on their spelling.
    EXPECT_EQ(engine::keyNamed(engine::keyName(KeyCode::LetterP)), KeyCode::LetterP);
    EXPECT_EQ(engine::keyNamed("pause"), KeyCode::Pause);
}

TEST_F(SdlInputTest, TypedTextIsATextEventOfItsUtf8) {
    SDL_Event e{};
    e.type = SDL_TEXTINPUT;
    // The text is one two-byte UTF-8 character and a slash, and all three bytes must arrive
    // unchanged. SDL keeps the text in a fixed array inside the event, so the copy is bounded by
    // that array's size.
    std::snprintf(e.text.text, sizeof e.text.text, "%s", "\xC3\xA4/");
    const std::optional<InputEvent> typed = feed(e);
    ASSERT_TRUE(typed);
    EXPECT_EQ(typed->kind, InputEvent::Kind::Text);
    EXPECT_EQ(typed->text, "\xC3\xA4/");
}

TEST_F(SdlInputTest, GamepadButtonsBecomeTheKeysTheyStandFor) {
    struct Case {
        Uint32 type;
        Uint8 button;
        engine::PadButton pad;  // None: not delivered
        engine::KeyCode key;
    };
    using engine::KeyCode;
    using engine::PadButton;
    // A is tried both pressed and released. X and the guide button stand for no key, so they must
    // give no event at all.
    for (const Case& c : {Case{SDL_CONTROLLERBUTTONDOWN, SDL_CONTROLLER_BUTTON_A, PadButton::A, KeyCode::Enter},
                          Case{SDL_CONTROLLERBUTTONUP, SDL_CONTROLLER_BUTTON_A, PadButton::A, KeyCode::Enter},
                          Case{SDL_CONTROLLERBUTTONUP, SDL_CONTROLLER_BUTTON_B, PadButton::B, KeyCode::Back},
                          Case{SDL_CONTROLLERBUTTONDOWN, SDL_CONTROLLER_BUTTON_START, PadButton::Start, KeyCode::Pause},
                          Case{SDL_CONTROLLERBUTTONDOWN, SDL_CONTROLLER_BUTTON_DPAD_UP, PadButton::DpadUp, KeyCode::Up},
                          Case{SDL_CONTROLLERBUTTONDOWN, SDL_CONTROLLER_BUTTON_DPAD_DOWN, PadButton::DpadDown,
                               KeyCode::Down},
                          Case{SDL_CONTROLLERBUTTONDOWN, SDL_CONTROLLER_BUTTON_DPAD_LEFT, PadButton::DpadLeft,
                               KeyCode::Left},
                          Case{SDL_CONTROLLERBUTTONDOWN, SDL_CONTROLLER_BUTTON_DPAD_RIGHT, PadButton::DpadRight,
                               KeyCode::Right},
                          Case{SDL_CONTROLLERBUTTONDOWN, SDL_CONTROLLER_BUTTON_X, PadButton::None, {}},
                          Case{SDL_CONTROLLERBUTTONDOWN, SDL_CONTROLLER_BUTTON_GUIDE, PadButton::None, {}}}) {
        SCOPED_TRACE(int(c.button));
        auto e = feed(padButton(c.type, c.button));
        // PadButton::None doubles as the mark for a row that expects no event.
        ASSERT_EQ(bool(e), c.pad != PadButton::None);
        if (!e) continue;
        EXPECT_EQ(e->kind, InputEvent::Kind::Key);
        EXPECT_EQ(e->key, c.key);
        // The event carries the pad button beside the key, so a receiver can tell Enter pressed on
        // a gamepad from Enter on a keyboard.
        EXPECT_EQ(e->pad, c.pad);
        EXPECT_EQ(e->released, c.type == SDL_CONTROLLERBUTTONUP);
    }
}

TEST_F(SdlInputTest, TheLeftStickPressesLeftOrRightWithAGapBeforeTheRelease) {
    // The stick's x over time, and what each motion delivers: "" nothing, else
    // the arrow and whether it was pressed or released.
    struct Step {
        Uint8 axis;
        Sint16 value;
        const char* delivered;
    };
    // Puts an event into words so that a whole step can be compared as one string. The side comes
    // from the pad button, and the key must agree with it, or "(wrong key)" is added and the
    // comparison fails.
    auto described = [](const std::optional<InputEvent>& e) -> std::string {
        if (!e) return "";
        const bool left = e->pad == engine::PadButton::StickLeft, right = e->pad == engine::PadButton::StickRight;
        std::string what = left ? "left" : right ? "right" : "?";
        if (e->key != (left ? engine::KeyCode::Left : engine::KeyCode::Right)) what += " (wrong key)";
        return what + (e->released ? " released" : " pressed");
    };
    // The stick presses at 16000 but lets go only nearer the centre: 9000 still holds and 7999
    // releases, so a stick trembling around one value does not press again and again. A motion
    // gives at most one event, so the jump from full left to 32767 only releases left, and right
    // is pressed by the next motion.
    const Step steps[] = {
        {SDL_CONTROLLER_AXIS_LEFTX, 15999, ""},
        {SDL_CONTROLLER_AXIS_LEFTX, 16000, "right pressed"},
        {SDL_CONTROLLER_AXIS_LEFTX, 32767, ""},
        {SDL_CONTROLLER_AXIS_LEFTX, 9000, ""},  // inside the gap: still held
        {SDL_CONTROLLER_AXIS_LEFTX, 7999, "right released"},
        {SDL_CONTROLLER_AXIS_LEFTX, -32768, "left pressed"},
        {SDL_CONTROLLER_AXIS_LEFTY, 0, ""},  // the other axes do not count
        {SDL_CONTROLLER_AXIS_RIGHTX, 32767, ""},
        {SDL_CONTROLLER_AXIS_LEFTX, 32767, "left released"},  // straight across: released first
        {SDL_CONTROLLER_AXIS_LEFTX, 32000, "right pressed"},
    };
    // Each step depends on what the earlier ones left held, so a step cannot be moved or removed
    // alone.
    for (const Step& step : steps)
        EXPECT_EQ(described(feed(padAxis(step.axis, step.value))), step.delivered) << step.value;

    // Each controller's stick on its own; one pulled out while pushed lets go.
    EXPECT_EQ(described(feed(padAxis(SDL_CONTROLLER_AXIS_LEFTX, -20000, 7))), "left pressed");
    // Controller 0 still holds right from the last step above. Centring it releases only its own
    // arrow; controller 7 goes on holding left.
    EXPECT_EQ(described(feed(padAxis(SDL_CONTROLLER_AXIS_LEFTX, 0))), "right released");
    SDL_Event removed{};
    removed.type = SDL_CONTROLLERDEVICEREMOVED;
    removed.cdevice.which = 7;
    // The removal carries no stick position, so the release comes from what was remembered for
    // controller 7. Without it the arrow would stay pressed for good.
    EXPECT_EQ(described(feed(removed)), "left released");
    // The first removal already let go, so a second one has nothing to release.
    EXPECT_EQ(described(feed(removed)), "");
}

TEST_F(SdlInputTest, BackgroundAndForegroundOnlyOnAChange) {
    EXPECT_FALSE(feed(window(SDL_WINDOWEVENT_SHOWN)));  // already in the foreground
    // Minimized and hidden both mean background, and restored and shown both mean foreground. Only
    // the first of each pair changes the state, so the engine is not told the same thing twice.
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
