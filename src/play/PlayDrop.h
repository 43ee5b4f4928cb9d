#pragma once
// One drop played on the model to its end: the stage tool's sim and solve, the
// prover's workers, the page's proof worker and a server that checks a clear
// all play drops this way, with nothing but the physics behind them.
//
// The timing is the game screen's: the size is chosen at frame 0, the finger
// goes down in the frame before the lift and comes up `at` seconds after the
// choice; while the rules take no drop yet (no stage ball has entered), the
// press waits for the first frame that would take one.

#include <cstdint>
#include <vector>

#include "play/Attempt.h"

/// One drop: the size button chosen, the field x of the finger and the time
/// after the choice at which it is lifted.
struct Drop {
    int sizeTag = 1;  ///< 0, 1 or 2: the size buttons
    float x = 320;
    double at = 0;
};

/// How an attempt ended: every ball out through the bottom, lost, or neither
/// before the time limit.
enum class DropResult { Cleared, Lost, Undecided };

/// The size step of size button `tag` (0, 1, 2 → 1, 5, 9); 0 for any other tag.
int ballSizeStep(int tag);

/// The frame after the size choice in which the finger is lifted for a lift
/// `at` seconds after it (frames of 1/60 s; at least the first frame).
uint64_t liftFrameOf(double at);

/// How a played drop ended: `end` (None when still undecided at the limit)
/// and the frames from the choice to the frame that ended it (or the limit).
struct PlayedDrop {
    AttemptEnd end = AttemptEnd::None;
    uint64_t frames = 0;
    bool cleared() const { return end == AttemptEnd::Cleared; }
    bool decided() const { return end != AttemptEnd::None; }
    DropResult result() const {
        return cleared() ? DropResult::Cleared : decided() ? DropResult::Lost : DropResult::Undecided;
    }
};

/// Plays `drop` on `stage` until the attempt ends or `limitSeconds` have
/// passed; with `events`, the attempt's events are left there.
PlayedDrop playDrop(const AttemptStage& stage, const Drop& drop, double limitSeconds,
                    std::vector<AttemptEvent>* events = nullptr);
