/*
 * Maps a ball's kind to its picture; any value but Player or Hit gets Enemy's.
 */
#include "screens/game/BallType.h"

const char* ballImage(BallType type) {
    switch (type) {
        case BallType::Player: return "game/ball/ball1_1.png";
        case BallType::Hit: return "game/ball/ball2_1.png";
        case BallType::Enemy: break;
    }
    return "game/ball/ball3_1.png";
}
