// Actions made of actions: one after another, all at once, and for ever.

#include <algorithm>
#include <limits>

#include "engine/action/Action.h"

namespace engine {

namespace {

std::vector<ActionPtr> withoutNulls(std::vector<ActionPtr> list) {
    std::erase(list, nullptr);
    return list;
}

std::vector<ActionPtr> cloneAll(const std::vector<ActionPtr>& list) {
    std::vector<ActionPtr> copies;
    for (const ActionPtr& a : list) copies.push_back(a->clone());
    return copies;
}

/// Runs its steps in turn; the time left over when one ends goes to the next,
/// so the durations add up exactly and an instant step runs in the frame its
/// turn comes.
class Sequence final : public Action {
public:
    explicit Sequence(std::vector<ActionPtr> steps) : steps_(std::move(steps)) {}
    void start(Node& target) override {
        Action::start(target);
        index_ = 0;
        done_ = steps_.empty();
        if (!done_) steps_[0]->start(target);
    }
    float step(float dt) override {
        if (done_) return dt;
        for (;;) {
            float left = steps_[index_]->step(dt);
            if (!steps_[index_]->isDone()) return 0;
            if (++index_ == steps_.size()) {
                done_ = true;
                return left;
            }
            steps_[index_]->start(*target_);
            dt = left;
        }
    }
    bool isDone() const override { return done_; }
    float duration() const override {
        float total = 0;
        for (const ActionPtr& s : steps_) total += s->duration();
        return total;
    }
    ActionPtr clone() const override { return std::make_shared<Sequence>(cloneAll(steps_)); }

private:
    std::vector<ActionPtr> steps_;
    size_t index_ = 0;
    bool done_ = false;
};

/// Runs its parts side by side; done when the last one is.
class Spawn final : public Action {
public:
    explicit Spawn(std::vector<ActionPtr> parts) : parts_(std::move(parts)) {}
    void start(Node& target) override {
        Action::start(target);
        for (const ActionPtr& p : parts_) p->start(target);
        done_ = parts_.empty();
    }
    float step(float dt) override {
        if (done_) return dt;
        bool allDone = true;
        float left = dt;
        for (const ActionPtr& p : parts_) {
            if (p->isDone()) continue;
            float partLeft = p->step(dt);
            if (p->isDone())
                left = std::min(left, partLeft);
            else
                allDone = false;
        }
        if (!allDone) return 0;
        done_ = true;
        return left;
    }
    bool isDone() const override { return done_; }
    float duration() const override {
        float longest = 0;
        for (const ActionPtr& p : parts_) longest = std::max(longest, p->duration());
        return longest;
    }
    ActionPtr clone() const override { return std::make_shared<Spawn>(cloneAll(parts_)); }

private:
    std::vector<ActionPtr> parts_;
    bool done_ = false;
};

/// Restarts its action whenever it ends, carrying the time left over; an
/// instant action runs once per frame.
class RepeatForever final : public Action {
public:
    explicit RepeatForever(ActionPtr inner) : inner_(std::move(inner)) {}
    void start(Node& target) override {
        Action::start(target);
        if (inner_) inner_->start(target);
    }
    float step(float dt) override {
        if (!inner_) return 0;
        float left = inner_->step(dt);
        while (inner_->isDone()) {
            inner_->start(*target_);
            if (inner_->duration() <= 0 || left <= 0) break;
            left = inner_->step(left);
        }
        return 0;
    }
    bool isDone() const override { return false; }
    float duration() const override { return std::numeric_limits<float>::infinity(); }
    ActionPtr clone() const override { return std::make_shared<RepeatForever>(inner_ ? inner_->clone() : nullptr); }

private:
    ActionPtr inner_;
};

}  // namespace

namespace actions {

ActionPtr sequence(std::vector<ActionPtr> steps) { return std::make_shared<Sequence>(withoutNulls(std::move(steps))); }
ActionPtr spawn(std::vector<ActionPtr> parts) { return std::make_shared<Spawn>(withoutNulls(std::move(parts))); }
ActionPtr repeatForever(ActionPtr action) { return std::make_shared<RepeatForever>(std::move(action)); }

}  // namespace actions
}  // namespace engine
