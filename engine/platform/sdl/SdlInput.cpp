/*
 * Turns SDL events into the game's input events, at most one for each SDL event, and drops those
 * that mean nothing to it. translate picks the case and leans on helpers that map keys and pad
 * buttons, scale positions to design coordinates and number the fingers. Between calls it
 * remembers the mouse button, the fingers down, the pushed sticks, the pressed chords and whether
 * the window is in the background, so that presses pair with releases. Events must therefore be
 * passed in the order they arrived.
 */
#include "engine/platform/sdl/SdlInput.h"

namespace engine {

namespace {
KeyCode keyOf(SDL_Keycode key) {
    switch (key) {
        case SDLK_ESCAPE:
        case SDLK_AC_BACK: return KeyCode::Back;
        case SDLK_RETURN:
        case SDLK_KP_ENTER: return KeyCode::Enter;
        case SDLK_SPACE: return KeyCode::Space;
        case SDLK_LEFT: return KeyCode::Left;
        case SDLK_RIGHT: return KeyCode::Right;
        case SDLK_UP: return KeyCode::Up;
        case SDLK_DOWN: return KeyCode::Down;
        case SDLK_DELETE:
        case SDLK_BACKSPACE: return KeyCode::Delete;
        default: break;
    }
    if (key >= SDLK_a && key <= SDLK_z) return keyOfLetter(char('a' + (key - SDLK_a)));
    // Counts on the digit codes being consecutive: SDLK_3 is SDLK_0 + 3 and so gives Digit0 + 3.
    if (key >= SDLK_0 && key <= SDLK_9) return static_cast<KeyCode>(int(KeyCode::Digit0) + (key - SDLK_0));
    // SDL places keypad 0 after keypad 9, so the keypad range starts at 1 and the zero is handled
    // on its own below.
    if (key >= SDLK_KP_1 && key <= SDLK_KP_9) return static_cast<KeyCode>(int(KeyCode::Digit1) + (key - SDLK_KP_1));
    return key == SDLK_KP_0 ? KeyCode::Digit0 : KeyCode::Unknown;
}

// Ctrl+Z is Undo, Ctrl+Shift+Z Redo and Ctrl+S Save; a plain Z or S is its letter.
KeyCode chordOf(SDL_Keycode key, Uint16 mod) {
    if ((mod & KMOD_CTRL) == 0) return keyOf(key);
    if (key == SDLK_s) return (mod & KMOD_SHIFT) != 0 ? KeyCode::SaveAs : KeyCode::Save;
    return (mod & KMOD_SHIFT) != 0 ? KeyCode::Redo : KeyCode::Undo;
}

PadButton padButtonOf(Uint8 button) {
    switch (button) {
        case SDL_CONTROLLER_BUTTON_A: return PadButton::A;
        case SDL_CONTROLLER_BUTTON_B: return PadButton::B;
        case SDL_CONTROLLER_BUTTON_START: return PadButton::Start;
        case SDL_CONTROLLER_BUTTON_DPAD_UP: return PadButton::DpadUp;
        case SDL_CONTROLLER_BUTTON_DPAD_DOWN: return PadButton::DpadDown;
        case SDL_CONTROLLER_BUTTON_DPAD_LEFT: return PadButton::DpadLeft;
        case SDL_CONTROLLER_BUTTON_DPAD_RIGHT: return PadButton::DpadRight;
        default: return PadButton::None;
    }
}

InputEvent simple(InputEvent::Kind kind) {
    InputEvent e;
    e.kind = kind;
    return e;
}

InputEvent padEvent(PadButton button, bool released) {
    InputEvent e = simple(InputEvent::Kind::Key);
    e.key = keyOfPadButton(button);
    e.pad = button;
    e.released = released;
    return e;
}

}  // namespace

// Turns a stick's position into a press and a release. sticks_ holds -1 or 1 for a pad pushed left
// or right, and has no entry for a centred one once the call ends. Pressing and releasing are
// tested against separate limits.
std::optional<InputEvent> SdlInput::stick(SDL_JoystickID pad, Sint16 value) {
    int& held = sticks_[pad];
    if (held != 0) {
        // Held to one side: released once it comes back near the middle, or
        // goes over to the other side (pressed there with the next motion).
        bool back = held < 0 ? value > -kStickRelease : value < kStickRelease;
        if (!back) return std::nullopt;
        // The side is read before the erase, because held refers into the entry that the erase
        // destroys.
        PadButton side = held < 0 ? PadButton::StickLeft : PadButton::StickRight;
        sticks_.erase(pad);
        return padEvent(side, true);
    }
    if (value <= -kStickPress || value >= kStickPress) {
        // Writes through the reference into sticks_, so the next motion of this pad is tested for
        // a release.
        held = value < 0 ? -1 : 1;
        return padEvent(held < 0 ? PadButton::StickLeft : PadButton::StickRight, false);
    }
    // The lookup above made an entry of 0 for a pad that wasn't there; it is removed again.
    sticks_.erase(pad);
    return std::nullopt;
}

// Scales window coordinates to design coordinates and turns y over, since SDL counts from the top
// and the design from the bottom. In a 400 × 800 window with a 200 × 400 design, the point (100,
// 200) becomes (50, 300).
InputEvent SdlInput::touch(TouchPhase phase, int id, float x, float y, Size windowSize) const {
    InputEvent e;
    e.kind = InputEvent::Kind::Touch;
    e.phase = phase;
    e.touchId = id;
    // A window size of zero is taken as 1, which keeps the divisions below defined.
    float w = windowSize.width > 0 ? windowSize.width : 1, h = windowSize.height > 0 ? windowSize.height : 1;
    e.location = Vec2(x * design_.width / w, (h - y) * design_.height / h);
    return e;
}

// Gives a finger a small id that stays the same until it is lifted, or -1 for an unknown finger
// when allocate is false. Ids start at 1 because the mouse reports as touch 0.
int SdlInput::fingerId(SDL_FingerID finger, bool allocate) {
    auto it = fingers_.find(finger);
    if (it != fingers_.end()) return it->second;
    if (!allocate) return -1;
    // The smallest id from 1 up that no finger holds now.
    int id = 1;
    // The map is ordered by finger and not by id, so each candidate needs a full scan. With ids 1
    // and 3 held, 1 is found taken, 2 is free, and the new finger gets 2.
    for (bool taken = true; taken; ) {
        taken = false;
        for (auto& [f, used] : fingers_)
            if (used == id) taken = true;
        if (taken) ++id;
    }
    fingers_[finger] = id;
    return id;
}

std::optional<InputEvent> SdlInput::translate(const SDL_Event& event, Size windowSize) {
    switch (event.type) {
        case SDL_QUIT: return simple(InputEvent::Kind::Quit);
        case SDL_MOUSEBUTTONDOWN:
        case SDL_MOUSEBUTTONUP: {
            // SDL also makes mouse events out of touches; they are skipped because the finger
            // events already report the same touch.
            if (event.button.button != SDL_BUTTON_LEFT || event.button.which == SDL_TOUCH_MOUSEID) return std::nullopt;
            bool down = event.type == SDL_MOUSEBUTTONDOWN;
            // A press while already down, or a release with no press before it, is dropped, so
            // Began and Ended alternate for the mouse.
            if (down == mouseDown_) return std::nullopt;
            mouseDown_ = down;
            return touch(down ? TouchPhase::Began : TouchPhase::Ended, 0, float(event.button.x), float(event.button.y),
                         windowSize);
        }
        case SDL_MOUSEMOTION:
            if (!mouseDown_ || event.motion.which == SDL_TOUCH_MOUSEID) return std::nullopt;
            return touch(TouchPhase::Moved, 0, float(event.motion.x), float(event.motion.y), windowSize);
        case SDL_MOUSEWHEEL: {
            // A purely sideways turn has a preciseY of 0 and gives no event.
            if (event.wheel.which == SDL_TOUCH_MOUSEID || event.wheel.preciseY == 0) return std::nullopt;
            InputEvent e = simple(InputEvent::Kind::Wheel);
            const float lines = event.wheel.preciseY;
            // A flipped wheel reports its values with the opposite sign, so they are negated to
            // keep one meaning for positive lines.
            e.wheelLines = event.wheel.direction == SDL_MOUSEWHEEL_FLIPPED ? -lines : lines;
            return e;
        }
        case SDL_FINGERDOWN:
        case SDL_FINGERMOTION:
        case SDL_FINGERUP: {
            // Only a finger going down may take an id; a motion or lift of a finger never seen
            // going down gets -1 and is dropped.
            int id = fingerId(event.tfinger.fingerId, event.type == SDL_FINGERDOWN);
            if (id < 0) return std::nullopt;
            TouchPhase phase = event.type == SDL_FINGERDOWN   ? TouchPhase::Began
                               : event.type == SDL_FINGERUP ? TouchPhase::Ended
                                                            : TouchPhase::Moved;
            // Frees the id for the next finger; it was already read above, so the Ended event
            // still carries it.
            if (event.type == SDL_FINGERUP) fingers_.erase(event.tfinger.fingerId);
            // SDL gives finger positions as fractions of the window, so they are scaled to window
            // units, which touch expects.
            return touch(phase, id, event.tfinger.x * windowSize.width, event.tfinger.y * windowSize.height,
                         windowSize);
        }
        case SDL_KEYDOWN:
        case SDL_KEYUP: {
            if (event.key.repeat) return std::nullopt;
            KeyCode key = keyOf(event.key.keysym.sym);
            if (event.key.keysym.sym == SDLK_z || event.key.keysym.sym == SDLK_s) {
                // The chord's release is the chord's, whichever modifier was let go first.
                KeyCode& chord = event.key.keysym.sym == SDLK_z ? zChord_ : sChord_;
                // The meaning is fixed at the press: Ctrl+Z stores Undo, and if Ctrl is let go
                // first, the release of Z still reports Undo and not the letter.
                if (event.type == SDL_KEYDOWN) chord = chordOf(event.key.keysym.sym, event.key.keysym.mod);
                key = chord;
                // With the chord cleared, a further release without a press is Unknown and is
                // dropped below.
                if (event.type == SDL_KEYUP) chord = KeyCode::Unknown;
            }
            if (key == KeyCode::Unknown) return std::nullopt;
            InputEvent e = simple(InputEvent::Kind::Key);
            e.key = key;
            e.released = event.type == SDL_KEYUP;
            return e;
        }
        case SDL_TEXTINPUT: {
            InputEvent e = simple(InputEvent::Kind::Text);
            e.text = event.text.text;
            return e;
        }
        case SDL_CONTROLLERBUTTONDOWN:
        case SDL_CONTROLLERBUTTONUP: {
            PadButton button = padButtonOf(event.cbutton.button);
            if (button == PadButton::None) return std::nullopt;
            return padEvent(button, event.type == SDL_CONTROLLERBUTTONUP);
        }
        case SDL_CONTROLLERAXISMOTION:
            // Only the left stick's sideways axis is used; its up and down motion gives no event.
            if (event.caxis.axis != SDL_CONTROLLER_AXIS_LEFTX) return std::nullopt;
            return stick(event.caxis.which, event.caxis.value);
        case SDL_CONTROLLERDEVICEREMOVED:
            // A controller pulled out with its stick pushed lets it go.
            return stick(event.cdevice.which, 0);
        case SDL_WINDOWEVENT: {
            Uint8 what = event.window.event;
            bool hides = what == SDL_WINDOWEVENT_MINIMIZED || what == SDL_WINDOWEVENT_HIDDEN;
            bool shows = what == SDL_WINDOWEVENT_RESTORED || what == SDL_WINDOWEVENT_SHOWN;
            // Only changes count: a window shown twice comes to the foreground once.
            if ((hides && !background_) || (shows && background_)) {
                // Minimising may bring both a minimised and a hidden event; the first sets this
                // flag and the second then gives nothing.
                background_ = hides;
                return simple(hides ? InputEvent::Kind::Background : InputEvent::Kind::Foreground);
            }
            return std::nullopt;
        }
        default: return std::nullopt;
    }
}

}  // namespace engine
