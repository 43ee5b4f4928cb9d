#pragma once
// The path a stage ball takes in its first seconds, worked out by the game's
// own attempt (play/Attempt.h): every ball of the stage in the attempt's
// world with the two side walls, in field units.

#include <cstddef>
#include <cstdint>
#include <vector>

#include "engine/base/Geometry.h"
#include "stagedoc/BallDescription.h"

/// A ball's path as far as it has been worked out.
struct BallPath {
    /// The ball's centre every `every` frames, starting with its start.
    std::vector<engine::Vec2> points;
    /// False when the call's share of physics ran out first: the same call
    /// again goes on from where it stopped.
    bool complete = true;
    /// How much of the share the call played (ball-steps, see ballPath).
    size_t played = 0;
};

/// Plays every ball's physics as far as asked for: no share set.
inline constexpr size_t kWholePath = SIZE_MAX;

/// The centre of ball `which` of `balls` every `every` frames (of 1/60 s)
/// over the first `seconds`, in field units from the bottom edge's left end,
/// starting with its start. The other balls move and bounce as in the game; no
/// ball is dropped. The path ends early once the ball is above the top edge.
/// A call plays at most `ballSteps` of the stage's physics (a step of the
/// whole stage counts as many as it has balls; one step where less than that
/// is left, none for 0), so that a caller drawing a frame can ask again in the
/// next one for the rest: the path grows, and once complete it is the one a
/// single call gives.
/// The run of the stage asked for last is kept (one for the whole program,
/// any thread may ask): the same stage asked again, for this ball or another,
/// is answered from it, played on only as far as the ball asked for goes.
/// When only this ball's speed or cell changed since the last call (its
/// handle, or the ball, is being dragged), the stage with it moved one more
/// step the same way is played on a worker thread (where the platform has
/// them), ready for the next call. Every path is the one a fresh run gives.
BallPath ballPath(const std::vector<BallDescription>& balls, size_t which, float seconds, int every,
                  size_t ballSteps = kWholePath);
