#pragma once
// The referee that plays a drop on the real game screen without a window (a
// HeadlessGame on a virtual clock), exactly as the stage tool's sim verb and
// the prover do.

#include <string>

#include "proof/ProofReferee.h"

namespace stageserver {

/// Referees whose games read the packed resources of `resourceDir`.
RefereeFactory gameReferees(std::string resourceDir);

/// The packed resources the server's games read: $POMU_RESOURCE_DIR, else
/// those installed beside the program, else the source tree's.
std::string defaultResourceDir();

}  // namespace stageserver
