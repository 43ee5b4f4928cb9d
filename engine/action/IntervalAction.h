#pragma once
// Private to the action module: the base of actions that last a set time and
// change their node as a function of the fraction of that time gone by.

#include "engine/action/Action.h"

namespace engine {

class IntervalAction : public Action {
public:
    explicit IntervalAction(float seconds) : duration_(seconds > 0 ? seconds : 0) {}
    void start(Node& target) override;
    float step(float dt) override;
    bool isDone() const override { return done_; }
    float duration() const override { return duration_; }

protected:
    /// Called once at the start (after the target is bound).
    virtual void begin() {}
    /// Shows the state at fraction `t` (0..1) of the duration.
    virtual void update(float t) = 0;

private:
    float duration_;
    double elapsed_ = 0;  // double: frame times add up without drift
    bool done_ = false;
};

/// Finishing times are compared with this allowance for rounding, so that an
/// action of n frames' length ends on frame n.
inline constexpr double kActionTimeTolerance = 1e-6;

}  // namespace engine
