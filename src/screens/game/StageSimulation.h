#pragma once
// One attempt played on the real game screen headless, as the model plays it
// (play/Simulation.h): the stage tool's render verb and the tests that hold
// the screen to the model.

#include <cstdint>
#include <string>

#include "screens/game/HeadlessGame.h"
#include "play/Simulation.h"

/// Plays one attempt on `game` (which it opens afresh). The press comes one
/// frame before the lift; while the game refuses touches, the press waits for
/// the first frame that takes one and the lift follows a frame later.
SimulationOutcome simulateAttempt(HeadlessGame& game, const SimulationRequest& request);

