#pragma once
// The three kinds of ball on the field.

/// Player: dropped by the player (gravity on). Hit: a stage ball a player ball
/// has touched (gravity on). Enemy: a stage ball not yet touched (gravity off).
enum class BallType { Player = 0, Hit = 1, Enemy = 2 };
