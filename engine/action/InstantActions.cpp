// Actions that take no time: calling a function and removing the node.

#include "engine/action/Action.h"
#include "engine/scene/Node.h"

namespace engine {

namespace {

/// Does its work once, at the first step, and hands all of that step's time on.
class InstantAction : public Action {
public:
    void start(Node& target) override {
        Action::start(target);
        done_ = false;
    }
    float step(float dt) override {
        if (!done_) {
            done_ = true;
            run();
        }
        return dt;
    }
    bool isDone() const override { return done_; }
    float duration() const override { return 0; }

protected:
    virtual void run() = 0;

private:
    bool done_ = false;
};

class Call final : public InstantAction {
public:
    explicit Call(std::function<void()> fn) : fn_(std::move(fn)) {}
    ActionPtr clone() const override { return std::make_shared<Call>(fn_); }

protected:
    void run() override {
        if (fn_) fn_();
    }

private:
    std::function<void()> fn_;
};

class RemoveSelf final : public InstantAction {
public:
    ActionPtr clone() const override { return std::make_shared<RemoveSelf>(); }

protected:
    void run() override {
        if (target_) target_->removeFromParent(true);
    }
};

}  // namespace

namespace actions {

ActionPtr call(std::function<void()> fn) { return std::make_shared<Call>(std::move(fn)); }
ActionPtr removeSelf() { return std::make_shared<RemoveSelf>(); }

}  // namespace actions
}  // namespace engine
