#pragma once
// The replay format: input fed at given frames, one JSON object per line, with
// coordinates in the design space (origin lower left, y up):
//   {"frame":F,"touch":"began"|"moved"|"ended","x":X,"y":Y}
//   {"frame":F,"key":NAME}          a key pressed and released in that frame
//   {"frame":F,"key":NAME,"state":"pressed"|"released"}
//                                   a key pressed, or released, only
//   {"frame":F,"button":NAME}       a gamepad button, likewise (with "state" too)
//   {"frame":F,"app":"background"|"foreground"|"quit"}   ("quit": the window closed)
//   {"frame":F,"clock":SECONDS}     advance the wall clock
//   {"frame":F,"link":"3+4+12"}     a hand-over arriving from another thread
//   {"frame":F,"text":"lvl 2.json"} text typed (UTF-8), as a text field takes it
// Key names: "back", "enter", "space", "left", "right", "up", "down", "pause",
// the digits "0" to "9", "delete", "undo" and "redo" (Ctrl+Z, Ctrl+Shift+Z) and
// "save" (Ctrl+S) and "saveas" (Ctrl+Shift+S).
// Button names: "a", "b", "start", "dpup", "dpdown", "dpleft", "dpright", and
// "stickleft", "stickright" for the left stick pushed to one side.
// --replay reads it and --record writes it.

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "engine/base/Geometry.h"
#include "engine/event/Events.h"

/// The largest replay file read: 16 MiB, over an hour of a finger moving every frame.
constexpr size_t kMaxReplayBytes = 16u << 20;
/// The last second of the wall clock, in seconds since 1970: 9999-12-31
/// 23:59:59 UTC, far past any real clock and still exact as a double and as a
/// 64-bit time stamp in the save data. --clock and the clock lines of a replay
/// stay within it.
constexpr double kLatestClock = 253402300799;

struct ReplayEvent {
    enum class Kind { Touch, Key, Background, Foreground, Quit, Clock, Link, Text };
    /// What a key line does: press and release at once, or one of the two.
    enum class Press { Tap, Pressed, Released };
    uint64_t frame = 0;
    Kind kind = Kind::Touch;
    engine::TouchPhase phase = engine::TouchPhase::Began;  ///< Touch
    engine::Vec2 location;                                 ///< Touch
    engine::KeyCode key = engine::KeyCode::Unknown;        ///< Key: the key (a button's key for a button line)
    engine::PadButton button = engine::PadButton::None;    ///< Key: the gamepad button of a button line
    Press press = Press::Tap;                              ///< Key
    double seconds = 0;                                    ///< Clock
    std::string link;                                      ///< Link
    std::string text;                                      ///< Text

    bool operator==(const ReplayEvent&) const = default;
};

/// A replay read from text: the events in frame order, or the first fault.
struct ReplayScript {
    std::vector<ReplayEvent> events;
    std::string error;  ///< "NAME:LINE: what is wrong", "" when the text is fine
    bool ok() const { return error.empty(); }
};

/// Reads replay text; `name` prefixes error messages. Blank lines are skipped;
/// frames must not decrease from one line to the next; clock lines move the
/// clock by at most kLatestClock seconds, each and all together.
ReplayScript parseReplay(const std::string& text, const std::string& name);

/// The line (without newline) that stands for `event`.
std::string replayLine(const ReplayEvent& event);
