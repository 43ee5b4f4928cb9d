// The frame grid of a loop called back at the display's rate: one game frame
// per 1/60 s whatever the rate, the calls' jitter absorbed, a slow call caught
// up, a long gap started afresh.

#include "engine/platform/FrameGrid.h"

#include <gtest/gtest.h>

namespace {

constexpr double kInterval = 1.0 / 60;

TEST(FrameGrid, KeepsSixtyFramesASecondAtEveryDisplayRate) {
    struct Case {
        double rate;    // calls per second
        double jitter;  // seconds, alternately early and late
    } cases[] = {{60, 0}, {60, 0.002}, {120, 0}, {120, 0.001}, {90, 0.001}, {144, 0}, {30, 0.002}, {59.9, 0}, {20, 0}};
    for (const Case& c : cases) {
        engine::FrameGrid grid;
        long frames = 0;
        const int calls = int(c.rate * 10);  // ten seconds
        for (int call = 0; call < calls; ++call) {
            const int due = grid.framesDue(100 + call / c.rate + (call % 2 ? c.jitter : -c.jitter), kInterval);
            // Smooth: at 60 Hz and faster never two frames in one call, at 60 Hz
            // and slower never a call without one.
            if (c.rate >= 60) {
                EXPECT_LE(due, 1) << c.rate << " Hz, call " << call;
            }
            if (c.rate <= 60 && call > 0) {
                EXPECT_GE(due, 1) << c.rate << " Hz, call " << call;
            }
            frames += due;
        }
        // A frame at the first call and one per interval up to the last call.
        const double expected = 1 + (calls - 1) / c.rate / kInterval;
        EXPECT_NEAR(frames, expected, 1) << c.rate << " Hz, jitter " << c.jitter;
    }
}

TEST(FrameGrid, CatchesUpAfterASlowCallAndStartsAfreshAfterALongGap) {
    engine::FrameGrid grid;
    EXPECT_EQ(grid.framesDue(5.0, kInterval), 1) << "the first call runs a frame";
    EXPECT_EQ(grid.framesDue(5.0 + 0.5 * kInterval, kInterval), 0) << "half an interval later nothing is due";
    EXPECT_EQ(grid.framesDue(5.0 + 4 * kInterval, kInterval), 4) << "three intervals late: caught up";
    EXPECT_EQ(grid.framesDue(5.0 + 5 * kInterval, kInterval), 1);
    // A hidden tab: ten seconds without a call run one frame, not 600.
    EXPECT_EQ(grid.framesDue(15.0, kInterval), 1);
    EXPECT_EQ(grid.framesDue(15.0 + kInterval, kInterval), 1) << "the new grid starts at the call after the gap";
}

}  // namespace
