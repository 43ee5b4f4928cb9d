/*
 * Plays a single drop through an Attempt of its own, frame by frame, imitating a finger that
 * presses in one frame and lifts in the next. Each pass handles the finger first and then steps
 * the attempt.
 */
#include "play/PlayDrop.h"

#include <algorithm>
#include <cmath>

int ballSizeStep(int tag) {
    static constexpr int kSteps[] = {1, 5, 9};
    return tag >= 0 && tag < 3 ? kSteps[tag] : 0;
}

uint64_t liftFrameOf(double at) { return uint64_t(std::max<int64_t>(1, std::llround(at * Attempt::kFramesPerSecond))); }

PlayedDrop playDrop(const AttemptStage& stage, const Drop& drop, double limitSeconds,
                    std::vector<AttemptEvent>* events) {
    Attempt attempt(stage, ballSizeStep(drop.sizeTag));
    const uint64_t liftFrame = liftFrameOf(drop.at);
    const uint64_t limitFrames = uint64_t(std::max<int64_t>(0, std::llround(limitSeconds * Attempt::kFramesPerSecond)));
    bool pressed = false;
    for (uint64_t frame = 0; frame < limitFrames && !attempt.ended(); ++frame) {
        // With at = 0.5 the lift frame is 30: if a drop is accepted by then, the press falls in
        // the pass with frame 29 and the drop in the next, after 30 steps.
        if (attempt.ballInHand()) {
            if (pressed) {
                attempt.drop(drop.x);
                pressed = false;  // taken or not, a refused lift presses again next frame
            } else if (frame + 1 >= liftFrame && attempt.acceptsDrop()) {
                pressed = true;
            }
        }
        attempt.step();
    }
    if (events) *events = attempt.events();
    if (attempt.ended()) return {attempt.end(), attempt.endFrame()};
    return {AttemptEnd::None, attempt.frame()};
}
