#pragma once
// The referee that plays a drop on the rules' model (play/Simulation.h), as
// the stage tool's sim verb and the prover do: an uploaded document plays as
// the game plays a player's stage (additional stage 1), so a drop the game
// clears clears here, on the same frame.

#include "proof/ProofReferee.h"

namespace stageserver {

/// Referees on the model; they hold nothing between proofs.
RefereeFactory modelReferees();

}  // namespace stageserver
