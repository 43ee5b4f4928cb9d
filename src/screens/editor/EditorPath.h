#pragma once
// The path a stage ball takes in its first seconds, worked out by the game's
// own attempt (play/Attempt.h): every ball of the stage in the attempt's
// world with the two side walls, in field units.

#include <cstddef>
#include <vector>

#include "engine/base/Geometry.h"
#include "stagedoc/BallDescription.h"

/// The centre of ball `which` of `balls` every `every` frames (of 1/60 s)
/// over the first `seconds`, in field units from the bottom edge's left end,
/// starting with its start. The other balls move and bounce as in the game; no
/// ball is dropped. The path ends early once the ball is above the top edge.
std::vector<engine::Vec2> ballPath(const std::vector<BallDescription>& balls, size_t which, float seconds,
                                   int every);
