#pragma once
// --replay: feeds the events of a replay script into the running game, frame
// by frame, through the same paths real input takes.

#include <cstddef>
#include <cstdint>

#include "ReplayScript.h"

namespace engine {
class Platform;
}

class ReplayFeeder {
public:
    explicit ReplayFeeder(ReplayScript script) : script_(std::move(script)) {}

    /// Applies the "clock" lines of frame 0 before the game starts, so the
    /// start-up sees the recorded time.
    void applyStartClock(engine::Platform& platform);
    /// Feeds every event of `frame` (call at the start of that frame):
    /// touches and keys as injected platform events, background and
    /// foreground likewise, clock lines to the virtual wall clock, links as a
    /// hand-over from another thread.
    void feed(uint64_t frame, engine::Platform& platform);
    /// True when every event has been fed.
    bool finished() const { return next_ >= script_.events.size(); }

private:
    void apply(const ReplayEvent& event, engine::Platform& platform);
    ReplayScript script_;
    size_t next_ = 0;
};
