#pragma once
// One attempt played on the model from the choice to its end: choose a size,
// lift the finger at field x `x` at a given time after the choice, and report
// how the attempt ended. The stage tool's sim verb prints it.

#include <cstdint>
#include <string>

#include "play/PlayDrop.h"
#include "play/StageSource.h"

struct SimulationRequest {
    StageSource source;
    int sizeTag = 1;     ///< 0, 1 or 2: the size buttons
    float x = 320;       ///< field x of the drop
    double at = 0;       ///< seconds after the choice at which the finger is lifted
    double limit = 120;  ///< seconds after the choice after which the attempt is undecided

    /// Takes the size, x and lift time of `drop`.
    void aim(const Drop& drop) {
        sizeTag = drop.sizeTag;
        x = drop.x;
        at = drop.at;
    }
};

struct SimulationOutcome {
    using Result = DropResult;
    Result result = Result::Undecided;
    AttemptEnd reason = AttemptEnd::None;
    /// Frames from the choice to the frame that ended the attempt (or the limit).
    uint64_t frames = 0;
    double seconds = 0;
    /// Set when the attempt could not be played (the size was refused, or the
    /// game left its screen); the other fields are then meaningless.
    std::string error;
};

/// Plays `request` on the model, built-in stages read from `resourceDir`.
SimulationOutcome simulate(const SimulationRequest& request, const std::string& resourceDir);

/// The outcome as one line of JSON:
/// {"result":"cleared"|"lost"|"undecided","reason":"top"|"countdown"|"missed"|null,"frames":N,"seconds":S}
std::string outcomeJson(const SimulationOutcome& outcome);
