#include "engine/scene/FrameRecord.h"

namespace engine {

void FrameRecord::restart(Size pixels) {
    pixels_ = pixels;
    steps_.clear();
}

void FrameRecord::drawTexture(const Texture& texture, Rect source, Size quadSize, const Affine& toWorld,
                              Color4 tint, bool flipX, bool flipY) {
    Step step;
    step.kind = Step::Kind::Texture;
    step.flipX = flipX;
    step.flipY = flipY;
    step.color = tint;
    step.texture = &texture;
    step.stamp = texture.contentStamp();
    step.rect = source;
    step.size = quadSize;
    step.toWorld = toWorld;
    steps_.push_back(step);
}

void FrameRecord::fillRect(Size size, const Affine& toWorld, Color4 color) {
    Step step;
    step.kind = Step::Kind::Fill;
    step.color = color;
    step.size = size;
    step.toWorld = toWorld;
    steps_.push_back(step);
}

void FrameRecord::pushClip(Rect worldRect) {
    Step step;
    step.kind = Step::Kind::PushClip;
    step.rect = worldRect;
    steps_.push_back(step);
}

void FrameRecord::popClip() {
    Step step;
    step.kind = Step::Kind::PopClip;
    steps_.push_back(step);
}

void FrameRecord::clear(Color4 color) {
    Step step;
    step.kind = Step::Kind::Clear;
    step.color = color;
    steps_.push_back(step);
}

void FrameRecord::replay(Canvas& canvas) const {
    for (const Step& step : steps_) {
        switch (step.kind) {
            case Step::Kind::Texture:
                canvas.drawTexture(*step.texture, step.rect, step.size, step.toWorld, step.color, step.flipX,
                                   step.flipY);
                break;
            case Step::Kind::Fill: canvas.fillRect(step.size, step.toWorld, step.color); break;
            case Step::Kind::PushClip: canvas.pushClip(step.rect); break;
            case Step::Kind::PopClip: canvas.popClip(); break;
            case Step::Kind::Clear: canvas.clear(step.color); break;
        }
    }
}

}  // namespace engine
