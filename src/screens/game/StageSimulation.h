#pragma once
// One attempt played headless from start to end: choose a size, lift the
// finger at field x `x` at a given time after the choice, and report how the
// attempt ended. The stage tool's sim verb prints it; a solver can run many
// on worker threads, one HeadlessGame per thread.

#include <cstdint>
#include <string>

#include "screens/game/HeadlessGame.h"
#include "solving/DropGrid.h"

/// Where the stage comes from.
struct StageSource {
    enum class Kind { Builtin, LevelText, Document } kind = Kind::Builtin;
    /// Builtin: the stage number (1–50), played as the stage grid opens it.
    int stage = 0;
    /// LevelText or Document: the file's text. A level text plays as built-in
    /// stage 5 (the first stage on the plain game layer), a document as
    /// additional stage 1.
    std::string text;
};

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

/// Plays one attempt on `game` (which it opens afresh). The press comes one
/// frame before the lift; while the game refuses touches, the press waits for
/// the first frame that takes one and the lift follows a frame later.
SimulationOutcome simulateAttempt(HeadlessGame& game, const SimulationRequest& request);

/// The outcome as one line of JSON:
/// {"result":"cleared"|"lost"|"undecided","reason":"top"|"countdown"|"missed"|null,"frames":N,"seconds":S}
std::string outcomeJson(const SimulationOutcome& outcome);
