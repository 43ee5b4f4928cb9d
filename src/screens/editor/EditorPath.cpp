#include "screens/editor/EditorPath.h"

#include <algorithm>
#include <chrono>
#include <future>
#include <memory>
#include <mutex>
#include <optional>

#include "engine/platform/Platform.h"
#include "engine/scene/Director.h"
#include "layout/FieldPhysics.h"
#include "play/Attempt.h"

namespace {

constexpr float kFrame = 1.0f / 60.0f;

/// One stage played by the game's own attempt, its physics run without the
/// rules (no ball is dropped), with every ball's path recorded as far as it
/// has been played. Which ball is asked for changes nothing in how the world
/// moves, so every ball's path comes from the same run: the run is only
/// played on while the ball asked for still has a path ahead of it.
class PathRun {
public:
    PathRun(const std::vector<BallDescription>& balls, float seconds, int every)
        : balls_(balls), seconds_(seconds), every_(every), attempt_(AttemptStage::numbered(5, balls), 0),
          frames_(static_cast<int>(seconds / kFrame + 0.5f)), paths_(balls.size()), ended_(balls.size(), false) {
        for (size_t i = 0; i < balls.size(); ++i) paths_[i].push_back(attempt_.ball(i).position);
    }

    bool plays(const std::vector<BallDescription>& balls, float seconds, int every) const {
        return seconds == seconds_ && every == every_ && balls == balls_;
    }

    /// The path of ball `which`, played on as far as it goes or for at most
    /// `ballSteps` (one step counting as many as the stage has balls; one step
    /// where less is left, none for 0).
    BallPath pathOf(size_t which, size_t ballSteps = kWholePath) {
        const size_t perStep = std::max<size_t>(1, balls_.size());
        const size_t steps = ballSteps == 0 ? 0 : std::max<size_t>(1, ballSteps / perStep);
        size_t played = 0;
        for (; !ended_[which] && frame_ < frames_ && played < steps; ++played) advance();
        return {paths_[which], ended_[which] || frame_ >= frames_, played * perStep};
    }

private:
    /// One frame for every ball: a point every `every_` frames, and the end of
    /// a ball's path once it is above the top edge.
    void advance() {
        attempt_.advance();
        ++frame_;
        for (size_t i = 0; i < balls_.size(); ++i) {
            if (ended_[i]) continue;
            const engine::Vec2 at = attempt_.ball(i).position;
            if (frame_ % every_ == 0) paths_[i].push_back(at);
            if (at.y > field::kHeight + field::ballDiameter(balls_[i].size) / 2) ended_[i] = true;
        }
    }

    const std::vector<BallDescription> balls_;
    const float seconds_;
    const int every_;
    Attempt attempt_;
    const int frames_;
    int frame_ = 0;
    std::vector<std::vector<engine::Vec2>> paths_;
    std::vector<bool> ended_;
};

/// A drag of a ball's speed handle moves its speed a step at a time, and the
/// stage it reaches next is likely one more step the same way: while the
/// editor draws, that stage is played on a worker, so the next move's path is
/// ready or nearly so.
struct NextStage {
    std::vector<BallDescription> balls;
    std::future<std::unique_ptr<PathRun>> run;
};

/// The runs kept between calls: the stage asked for last (the editor asks
/// again for it whenever it draws without a change: a ball selected, a drag
/// ended; and for its other balls), and the one a drag is likely to ask for
/// next.
struct KeptRuns {
    std::mutex mutex;
    std::unique_ptr<PathRun> last;
    std::vector<BallDescription> lastBalls;
    NextStage next;
};

KeptRuns& keptRuns() {
    static KeptRuns kept;
    return kept;
}

/// `now` with ball `which`'s speed and cell moved once more the way they
/// moved since `before` (a handle or the ball being dragged), when nothing
/// else changed between them.
std::optional<std::vector<BallDescription>> stageAfter(const std::vector<BallDescription>& before,
                                                       const std::vector<BallDescription>& now, size_t which) {
    if (before.size() != now.size() || before == now) return std::nullopt;
    for (size_t i = 0; i < now.size(); ++i)
        if (i != which && !(before[i] == now[i])) return std::nullopt;
    const BallDescription &a = before[which], &b = now[which];
    if (a.size != b.size) return std::nullopt;
    std::vector<BallDescription> next = now;
    next[which].mx += b.mx - a.mx;
    next[which].my += b.my - a.my;
    next[which].px += b.px - a.px;
    next[which].py += b.py - a.py;
    return next;
}

/// True where worker threads may be started (not on a page built without them).
bool mayUseWorkers() {
    const engine::Director* director = engine::Director::instanceIfAny();
    const engine::Platform* platform = director ? director->platform() : nullptr;
    return !platform || platform->hasWorkerThreads();
}

}  // namespace

BallPath ballPath(const std::vector<BallDescription>& balls, size_t which, float seconds, int every,
                  size_t ballSteps) {
    if (which >= balls.size() || every < 1) return {};
    KeptRuns& kept = keptRuns();
    std::lock_guard<std::mutex> lock(kept.mutex);
    if (!kept.last || !kept.last->plays(balls, seconds, every)) {
        kept.last.reset();  // the old world goes before the new one is built
        NextStage& next = kept.next;
        if (next.run.valid() && next.balls == balls) {
            std::unique_ptr<PathRun> ahead = next.run.get();  // waits for the worker if it is still playing
            if (ahead->plays(balls, seconds, every)) kept.last = std::move(ahead);
        }
        if (!kept.last) kept.last = std::make_unique<PathRun>(balls, seconds, every);
    }
    BallPath path = kept.last->pathOf(which, ballSteps);
    // One worker at a time: a guess still being played is left to finish.
    NextStage& next = kept.next;
    const bool workerFree =
        !next.run.valid() || next.run.wait_for(std::chrono::seconds(0)) == std::future_status::ready;
    if (workerFree && mayUseWorkers()) {
        if (std::optional<std::vector<BallDescription>> guess = stageAfter(kept.lastBalls, balls, which)) {
            next.balls = *guess;
            next.run = std::async(std::launch::async, [stage = *guess, which, seconds, every] {
                auto run = std::make_unique<PathRun>(stage, seconds, every);
                run->pathOf(which);
                return run;
            });
        }
    }
    kept.lastBalls = balls;
    return path;
}
