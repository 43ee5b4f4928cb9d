#pragma once
// Translation of SDL events into the engine's input events: the left mouse
// button is touch 0, real fingers are touches 1 and up, Escape and the Android
// back key are the back key, Enter, Space, the arrows and P their own keys,
// the digits (main row and keypad) the digit keys, Delete and Backspace the
// delete key, Ctrl+Z undo and Ctrl+Shift+Z redo, Ctrl+S save and Ctrl+Shift+S
// save-as, text typed while text input is on a Text event,
// minimising and restoring are background and foreground. A game controller's
// A, B, Start and d-pad, and its left stick pushed left or right, become the
// keys they stand for (keyOfPadButton), marked with the button. Positions are
// converted to design coordinates (exact fit).

#include <SDL.h>

#include <map>
#include <optional>

#include "engine/platform/Platform.h"

namespace engine {

class SdlInput {
public:
    /// The event for `event` seen in a window of `windowSize` points, or nullopt
    /// for events the game does not see.
    std::optional<InputEvent> translate(const SDL_Event& event, Size windowSize);
    /// The design size positions are converted to.
    void setDesignSize(Size design) { design_ = design; }

    /// How far the stick must go to one side to press (of 32767), and how near
    /// the middle it must come back to release: the gap keeps a stick held at
    /// the threshold from chattering.
    static constexpr Sint16 kStickPress = 16000, kStickRelease = 8000;

private:
    std::optional<InputEvent> stick(SDL_JoystickID pad, Sint16 value);
    InputEvent touch(TouchPhase phase, int id, float x, float y, Size windowSize) const;
    int fingerId(SDL_FingerID finger, bool allocate);

    Size design_{640, 1136};
    bool mouseDown_ = false;
    bool background_ = false;
    KeyCode zChord_ = KeyCode::Unknown;  ///< the chord the Z key held down started
    KeyCode sChord_ = KeyCode::Unknown;  ///< the chord the S key held down started
    std::map<SDL_JoystickID, int> sticks_;  ///< by controller: -1 held left, 1 held right
    std::map<SDL_FingerID, int> fingers_;
};

}  // namespace engine
