#pragma once
// The drops of a grid played on the model (play/PlayDrop.h): each player plays
// its drops one after another on the thread that made it, with nothing shared
// between players but the stage, read once.

#include <string>

#include "play/StageSource.h"
#include "solving/DropGrid.h"

/// Players of drops on `source`, built-in stages read from `resourceDir`. A
/// document that cannot be played gives every drop the error.
DropPlayerFactory attemptDropPlayers(const StageSource& source, const std::string& resourceDir);
