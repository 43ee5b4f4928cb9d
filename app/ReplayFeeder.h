#pragma once
// --replay: feeds the events of a replay script into the running game, frame
// by frame, through the same paths real input takes.

#include <cstddef>
#include <cstdint>

#include "ReplayScript.h"

namespace engine {
class Platform;
}

/// Feeds one event into the game now: touches and keys as injected platform
/// events (delivered in the frame that starts next, or the one running),
/// typed text, background and foreground likewise, a clock line to the virtual wall
/// clock, a link as a hand-over from another thread.
void applyReplayEvent(const ReplayEvent& event, engine::Platform& platform);

class ReplayFeeder {
public:
    explicit ReplayFeeder(ReplayScript script) : script_(std::move(script)) {}

    /// Applies the "clock" lines of frame 0 before the game starts, so the
    /// start-up sees the recorded time.
    void applyStartClock(engine::Platform& platform);
    /// Feeds every event of `frame` (call at the start of that frame).
    void feed(uint64_t frame, engine::Platform& platform);
    /// True when every event has been fed.
    bool finished() const { return next_ >= script_.events.size(); }

private:
    ReplayScript script_;
    size_t next_ = 0;
};
