/*
 * Chooses a ball's picture path from its kind, reading the palette setting on each call, so a
 * change applies from the next lookup.
 */
#include "screens/game/BallType.h"

#include "services/PlayerSettings.h"

const char* ballImage(BallType type) {
    const bool clear = PlayerSettings::instance().colourBlindPalette;
    switch (type) {
        case BallType::Player: return "game/ball/ball1_1.png";
        case BallType::Hit: return clear ? "game/ball/ball2_2.png" : "game/ball/ball2_1.png";
        case BallType::Enemy: break;
    }
    return clear ? "game/ball/ball3_2.png" : "game/ball/ball3_1.png";
}
