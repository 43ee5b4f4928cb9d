#pragma once
// The pictures of the three kinds of ball, in the palette the player chose.

#include "play/BallType.h"

/// The picture of a ball of `type`: "game/ball/ball%d_1.png" with %d = type + 1;
/// with the colour-blind palette (PlayerSettings) the Hit and Enemy balls are
/// "game/ball/ball2_2.png" (pale, a dark outline) and "game/ball/ball3_2.png"
/// (deep blue, dotted), which differ in lightness and pattern, not only in hue.
const char* ballImage(BallType type);
