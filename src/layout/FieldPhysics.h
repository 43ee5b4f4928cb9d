#pragma once
// How things move on the field, in field units: the bodies of the balls and
// of the two side walls, the gravity, and where a stage ball starts and how
// fast. The game screen builds its world from these, and the stage editor
// draws a ball's path with the same world.

#include "engine/base/Geometry.h"
#include "engine/physics/Physics.h"
#include "stagedoc/BallDescription.h"

namespace field {

/// The field is 640 × 1136 units on every window; its side walls' inner faces
/// are at x = 0 and x = 640.
inline constexpr float kWidth = 640;
inline constexpr float kHeight = 1136;

/// Every ball's body: density 0.1, restitution a little above 1 (bounces gain speed), no friction.
inline constexpr engine::PhysicsMaterial kBallMaterial{0.1f, 1.001f, 0.0f};
/// The side walls: static boxes of 200 × 3000 centred at x −100 and 740 (their
/// inner faces at 0 and 640) at the window's middle height.
inline constexpr float kWallCentres[] = {-100.0f, 740.0f};
inline constexpr engine::Size kWallSize{200, 3000};
inline constexpr engine::PhysicsMaterial kWallMaterial{100, 1.0f, 0};
/// Gravity pulls down at 1500 units per second squared.
inline constexpr float kGravity = 1500;

/// The diameter of a ball of size step `size`: size × 5 + 35.
inline float ballDiameter(int size) { return size * 5.0f + 35.0f; }
/// Where a stage ball starts, from the bottom edge's left end: (px × 64, −py × 64).
/// (py negated as a float: a level file may say py = INT_MIN, its digits saturate.)
inline engine::Vec2 ballStart(const BallDescription& ball) { return {ball.px * 64.0f, ball.py * -64.0f}; }
/// A stage ball's launch velocity, units per second: (mx × 40, my × 40 + 200).
inline engine::Vec2 launchVelocity(const BallDescription& ball) {
    return {ball.mx * 40.0f, ball.my * 40.0f + 200.0f};
}

}  // namespace field
