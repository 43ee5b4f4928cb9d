#pragma once
// Touch and keyboard events and their listeners, and the dispatcher that
// delivers them.
//
// Touches are delivered one by one. For a new touch the dispatcher asks the
// listeners in scene-graph order, the node drawn in front first (the reverse of
// drawing order: higher z and later siblings first, children before parents).
// A listener claims the touch by returning true from onBegan; the moved, ended
// and cancelled events of that touch then go to every claimer. A claimer with
// `swallow` set stops the began event from reaching the listeners behind it.
// Only listeners whose node is in the running scene are asked. A listener goes
// away when its node is cleaned up or destroyed.

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "engine/base/Geometry.h"

namespace engine {

class Node;

/// One finger on the screen, in design coordinates.
struct Touch {
    int id = 0;
    Vec2 location;       ///< where the finger is now
    Vec2 previous;       ///< where it was at the last event
    Vec2 start;          ///< where it went down
};

struct TouchListener {
    std::function<bool(Touch&)> onBegan;  ///< return true to claim the touch
    std::function<void(Touch&)> onMoved;
    std::function<void(Touch&)> onEnded;
    std::function<void(Touch&)> onCancelled;
    bool swallow = false;
};

/// The keys the game knows. The arrows move the aim and the keyboard focus,
/// Enter and Space press and drop, Pause (a gamepad's Start) and the letter P
/// pause, Back leaves. The stage editor takes the digits 0 to 9, Delete, and
/// the chords Undo (Ctrl+Z), Redo (Ctrl+Shift+Z), Save (Ctrl+S) and SaveAs
/// (Ctrl+Shift+S), which arrive as keys of their own. The letters A to Z
/// (without Ctrl) type a stage's id.
enum class KeyCode {
    Unknown, Back, Enter, Space, Left, Right, Up, Down, Pause,
    Digit0, Digit1, Digit2, Digit3, Digit4, Digit5, Digit6, Digit7, Digit8, Digit9,
    Delete, Undo, Redo, Save, SaveAs,
    LetterA, LetterB, LetterC, LetterD, LetterE, LetterF, LetterG, LetterH, LetterI, LetterJ, LetterK, LetterL,
    LetterM, LetterN, LetterO, LetterP, LetterQ, LetterR, LetterS, LetterT, LetterU, LetterV, LetterW, LetterX,
    LetterY, LetterZ
};

/// The digit 0 to 9 of a digit key, or -1 for any other key.
int digitOfKey(KeyCode key);
/// The capital letter 'A' to 'Z' of a letter key, or 0 for any other key.
char letterOfKey(KeyCode key);
/// The key of the letter `c` ('A' to 'Z' or 'a' to 'z'), or KeyCode::Unknown.
KeyCode keyOfLetter(char c);

/// The gamepad inputs the game knows; each stands for one key code
/// (keyOfPadButton). The stick counts as two buttons, pushed left and right.
enum class PadButton { None, A, B, Start, DpadUp, DpadDown, DpadLeft, DpadRight, StickLeft, StickRight };

/// The key a gamepad input stands for: A Enter, B Back, Start Pause, the
/// d-pad and the stick the arrows.
KeyCode keyOfPadButton(PadButton button);
/// The lower-case name of a key ("left", "enter", "back", "7", "delete", "undo", "save", "saveas", "p"), "" for Unknown.
const char* keyName(KeyCode key);
/// The key called `name`, or Unknown.
KeyCode keyNamed(const std::string& name);
/// The lower-case name of a gamepad input ("a", "start", "dpup", "stickleft"), "" for None.
const char* padButtonName(PadButton button);
/// The gamepad input called `name`, or None.
PadButton padButtonNamed(const std::string& name);

struct KeyListener {
    std::function<void(KeyCode)> onPressed;
    std::function<void(KeyCode)> onReleased;
};

enum class TouchPhase { Began, Moved, Ended, Cancelled };

class EventDispatcher {
public:
    EventDispatcher();
    ~EventDispatcher();
    /// Registers a touch listener bound to `node` (scene-graph priority); returns its id.
    int addTouchListener(TouchListener listener, Node& node);
    /// Registers a keyboard listener bound to `node`; returns its id.
    int addKeyListener(KeyListener listener, Node& node);
    /// Registers a mouse-wheel listener bound to `node`: it is told the lines
    /// turned, positive when the wheel turns away from the player (towards
    /// the top of what it scrolls); returns its id.
    int addWheelListener(std::function<void(float)> onWheel, Node& node);
    /// Registers a text listener bound to `node`: it is told the text typed
    /// (UTF-8, a character or a composed piece at a time) while the platform's
    /// text input is on (Director::setTextInput); returns its id.
    int addTextListener(std::function<void(const std::string&)> onText, Node& node);
    /// Removes one listener.
    void removeListener(int id);
    /// Removes every listener bound to `node`.
    void removeListenersFor(const Node& node);
    /// Number of listeners registered (all kinds).
    size_t listenerCount() const;

    /// Delivers a touch event (design coordinates). Touch ids are the platform's.
    void dispatchTouch(TouchPhase phase, int id, Vec2 location);
    /// Delivers a key event to every keyboard listener whose node is running.
    void dispatchKey(KeyCode key, bool released);
    /// Delivers typed text to every text listener whose node is running.
    void dispatchText(const std::string& text);
    /// Delivers a turn of the mouse wheel to every wheel listener whose node is running.
    void dispatchWheel(float lines);

private:
    struct Impl;
    std::unique_ptr<Impl> impl_;
};

}  // namespace engine
