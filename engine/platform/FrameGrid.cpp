/*
 * Turns irregular call times into frame counts by moving a stored due time on in whole intervals.
 */
#include "engine/platform/FrameGrid.h"

namespace engine {

int FrameGrid::framesDue(double now, double interval) {
    if (!nextDue_ || now - *nextDue_ > kMaxCatchUp * interval) nextDue_ = now;
    int frames = 0;
    // With interval 1, due time 10 and now 12, this counts 3 and leaves 13.
    while (frames < kMaxCatchUp && *nextDue_ - now < kTolerance * interval) {
        *nextDue_ += interval;
        ++frames;
    }
    return frames;
}

}  // namespace engine
