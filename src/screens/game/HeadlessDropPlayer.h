#pragma once
// The drops of a grid played on the real game headless: each player is one
// HeadlessGame with a quiet host, made on the worker thread that plays.

#include <string>

#include "screens/game/StageSimulation.h"
#include "solving/DropGrid.h"

/// Players of drops on `source`, their games reading the packed resources of `resourceDir`.
DropPlayerFactory headlessDropPlayers(StageSource source, std::string resourceDir);
