// Frame animation: a sprite shows a list of frames one after another.

#include <cmath>

#include "engine/action/IntervalAction.h"
#include "engine/base/Log.h"

namespace engine {

namespace {

// Maps the fraction of time gone by to an index into the frame list and sets that frame on the
// sprite when the index changes. begin finds the sprite, and on any other node update does
// nothing.
class Animate final : public IntervalAction {
public:
    Animate(std::vector<SpriteFrame> frames, float secondsPerFrame, bool restoreFirst)
        : IntervalAction(secondsPerFrame * float(frames.size())),
          frames_(std::move(frames)),
          secondsPerFrame_(secondsPerFrame),
          restoreFirst_(restoreFirst) {}
    ActionPtr clone() const override {
        return std::make_shared<Animate>(frames_, secondsPerFrame_, restoreFirst_);
    }

protected:
    void begin() override {
        sprite_ = dynamic_cast<Sprite*>(target());
        if (!sprite_) logLine("animate: the node is not a sprite; nothing to animate");
        if (sprite_) original_ = sprite_->frame();
        // No index equals -1, so the first update after a restart sets its frame even if that
        // index was the last one shown.
        shown_ = -1;
    }
    void update(float t) override {
        if (!sprite_ || frames_.empty()) return;
        if (t >= 1 && restoreFirst_) {
            sprite_->setFrame(original_);
            return;
        }
        // Frame k is shown from k/n of the duration on.
        const int n = int(frames_.size());
        // With 4 frames, t = 0.5 gives index 2. The tolerance keeps a product such as 1.9999999
        // from falling back to 1, and the min turns the 4 reached at t = 1 into 3.
        int index = std::min(n - 1, int(std::floor(double(t) * n + kActionTimeTolerance)));
        if (index == shown_) return;
        shown_ = index;
        sprite_->setFrame(frames_[size_t(index)]);
    }

private:
    std::vector<SpriteFrame> frames_;
    float secondsPerFrame_;
    bool restoreFirst_;
    Sprite* sprite_ = nullptr;
    SpriteFrame original_;
    int shown_ = -1;
};

}  // namespace

namespace actions {

ActionPtr animate(std::vector<SpriteFrame> frames, float secondsPerFrame, bool restoreFirst) {
    return std::make_shared<Animate>(std::move(frames), secondsPerFrame, restoreFirst);
}

}  // namespace actions
}  // namespace engine
