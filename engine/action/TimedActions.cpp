// Actions that change one property over a set time: delay, fades, scale, moves.

#include <cmath>

#include "engine/action/IntervalAction.h"
#include "engine/scene/Node.h"

namespace engine {

namespace {

// Interpolates a node's opacity, scale or position over a set time. The interval clock calls begin
// once per start, where the starting state is taken, then update with the fraction gone by, which
// writes the value due. Clones carry only the duration and the goal, so each copy takes its own
// starting state.
class Delay final : public IntervalAction {
public:
    using IntervalAction::IntervalAction;
    ActionPtr clone() const override { return std::make_shared<Delay>(duration()); }

protected:
    void update(float) override {}
};

class FadeTo final : public IntervalAction {
public:
    FadeTo(float seconds, uint8_t to, float changesPerSecond)
        : IntervalAction(seconds), to_(to), changesPerSecond_(changesPerSecond) {}
    ActionPtr clone() const override { return std::make_shared<FadeTo>(duration(), to_, changesPerSecond_); }

protected:
    void begin() override { from_ = target()->opacity(); }
    void update(float t) override {
        // Stepped: the fraction held at the last of `steps` even marks
        // reached (the final one is t = 1, the last frame); a frame that lands
        // on a mark up to rounding counts as reaching it.
        const float steps = std::ceil(duration() * changesPerSecond_);
        if (changesPerSecond_ > 0 && steps >= 1 && t < 1) t = std::floor(t * steps + 1e-4f) / steps;
        float value = float(from_) + (float(to_) - float(from_)) * t;
        target()->setOpacity(static_cast<uint8_t>(std::lround(value)));
    }

private:
    uint8_t to_, from_ = 0;
    float changesPerSecond_;
};

class ScaleTo final : public IntervalAction {
public:
    ScaleTo(float seconds, float sx, float sy) : IntervalAction(seconds), toX_(sx), toY_(sy) {}
    ActionPtr clone() const override { return std::make_shared<ScaleTo>(duration(), toX_, toY_); }

protected:
    void begin() override {
        fromX_ = target()->scaleX();
        fromY_ = target()->scaleY();
    }
    void update(float t) override {
        target()->setScale(fromX_ + (toX_ - fromX_) * t, fromY_ + (toY_ - fromY_) * t);
    }

private:
    float toX_, toY_, fromX_ = 1, fromY_ = 1;
};

class MoveTo final : public IntervalAction {
public:
    MoveTo(float seconds, Vec2 to) : IntervalAction(seconds), to_(to) {}
    ActionPtr clone() const override { return std::make_shared<MoveTo>(duration(), to_); }

protected:
    void begin() override { from_ = target()->position(); }
    // Writes an absolute position each frame, so movement from elsewhere in the meantime is
    // overwritten, unlike in MoveBy.
    void update(float t) override { target()->setPosition(from_ + (to_ - from_) * t); }

private:
    Vec2 to_, from_;
};

/// Moves by the part of the delta due since the last frame, so it adds up with
/// other movement of the node.
class MoveBy final : public IntervalAction {
public:
    MoveBy(float seconds, Vec2 delta) : IntervalAction(seconds), delta_(delta) {}
    ActionPtr clone() const override { return std::make_shared<MoveBy>(duration(), delta_); }

protected:
    // Without this reset a repeated run would first subtract the whole delta of the run before.
    void begin() override { applied_ = Vec2(); }
    void update(float t) override {
        Vec2 due = delta_ * t;
        // For a delta of 10 in x, t = 0.25 moves 2.5; at t = 0.5 the due part is 5, so another 2.5
        // is added.
        target()->setPosition(target()->position() + (due - applied_));
        applied_ = due;
    }

private:
    Vec2 delta_, applied_;
};

}  // namespace

namespace actions {

ActionPtr delay(float seconds) { return std::make_shared<Delay>(seconds); }
ActionPtr fadeIn(float seconds, float changesPerSecond) {
    return std::make_shared<FadeTo>(seconds, 255, changesPerSecond);
}
ActionPtr fadeOut(float seconds, float changesPerSecond) {
    return std::make_shared<FadeTo>(seconds, 0, changesPerSecond);
}
ActionPtr fadeTo(float seconds, uint8_t opacity, float changesPerSecond) {
    return std::make_shared<FadeTo>(seconds, opacity, changesPerSecond);
}
ActionPtr scaleTo(float seconds, float scale) { return std::make_shared<ScaleTo>(seconds, scale, scale); }
ActionPtr scaleTo(float seconds, float sx, float sy) { return std::make_shared<ScaleTo>(seconds, sx, sy); }
ActionPtr moveTo(float seconds, Vec2 to) { return std::make_shared<MoveTo>(seconds, to); }
ActionPtr moveBy(float seconds, Vec2 delta) { return std::make_shared<MoveBy>(seconds, delta); }

}  // namespace actions
}  // namespace engine
