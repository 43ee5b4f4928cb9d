// The action base and the interval-action clock.

#include "engine/action/Action.h"

#include <algorithm>

#include "engine/action/IntervalAction.h"

namespace engine {

// Binds actions to their node and turns frame times into a fraction up to 1, which update applies.
void Action::start(Node& target) { target_ = &target; }

void IntervalAction::start(Node& target) {
    Action::start(target);
    elapsed_ = 0;
    done_ = false;
    begin();
}

float IntervalAction::step(float dt) {
    if (done_) return dt;
    elapsed_ += dt;
    if (elapsed_ + kActionTimeTolerance >= duration_) {
        done_ = true;
        // Passing exactly 1 lands on the final value whatever the frame times were.
        update(1);
        // The tolerance can end the action slightly early, hence the floor at 0.
        return static_cast<float>(std::max(0.0, elapsed_ - duration_));
    }
    update(static_cast<float>(elapsed_ / duration_));
    return 0;
}

}  // namespace engine
