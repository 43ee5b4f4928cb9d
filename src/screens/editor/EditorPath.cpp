#include "screens/editor/EditorPath.h"

#include "layout/FieldPhysics.h"
#include "play/Attempt.h"

namespace {

constexpr float kFrame = 1.0f / 60.0f;

}  // namespace

std::vector<engine::Vec2> ballPath(const std::vector<BallDescription>& balls, size_t which, float seconds,
                                   int every) {
    std::vector<engine::Vec2> path;
    if (which >= balls.size() || every < 1) return path;
    // The game's own attempt, its physics run without the rules: no ball is dropped.
    Attempt attempt(AttemptStage::numbered(5, balls), 0);
    const int frames = static_cast<int>(seconds / kFrame + 0.5f);
    path.push_back(attempt.ball(which).position);
    for (int frame = 1; frame <= frames; ++frame) {
        attempt.advance();
        const engine::Vec2 at = attempt.ball(which).position;
        if (frame % every == 0) path.push_back(at);
        if (at.y > field::kHeight + field::ballDiameter(balls[which].size) / 2) break;
    }
    return path;
}
