#pragma once
// Frames on a fixed grid of one interval, for a loop that is called back at
// times of someone else's choosing (a browser's animation frames, at the
// display's rate): at each call, how many game frames are due.

#include <optional>

namespace engine {

class FrameGrid {
public:
    /// The most frames one call runs to catch up after a slow one; further
    /// behind (a hidden tab, a long stall) the grid starts again from now
    /// instead of rushing.
    static constexpr int kMaxCatchUp = 4;
    /// A frame due this much of an interval after the call still runs in it:
    /// the calls come with some jitter around the display's rate.
    static constexpr double kTolerance = 0.3;

    /// The frames due at `now` (seconds, any monotonic origin) on a grid of
    /// `interval` seconds; each moves the grid on by one interval. The first
    /// call starts the grid and runs one frame.
    int framesDue(double now, double interval);

private:
    std::optional<double> nextDue_;
};

}  // namespace engine
