#pragma once
// The pictures of the three kinds of ball.

#include "play/BallType.h"

/// The picture of a ball of `type`: "game/ball/ball%d_1.png" with %d = type + 1.
const char* ballImage(BallType type);
