#include "engine/scene/FrameRecord.h"

namespace engine {

void FrameRecord::restart(Size pixels) {
    pixels_ = pixels;
    steps_.clear();
}

FrameRecord::Step& FrameRecord::add(Step::Kind kind) {
    steps_.emplace_back().kind = kind;
    return steps_.back();
}

void FrameRecord::drawTexture(const Texture& texture, Rect source, Size quadSize, const Affine& toWorld,
                              Color4 tint, bool flipX, bool flipY) {
    Step& step = add(Step::Kind::Texture);
    step.flipX = flipX;
    step.flipY = flipY;
    step.color = tint;
    step.texture = &texture;
    step.stamp = texture.contentStamp();
    step.rect = source;
    step.size = quadSize;
    step.toWorld = toWorld;
}

void FrameRecord::fillRect(Size size, const Affine& toWorld, Color4 color) {
    Step& step = add(Step::Kind::Fill);
    step.color = color;
    step.size = size;
    step.toWorld = toWorld;
}

void FrameRecord::pushClip(Rect worldRect) { add(Step::Kind::PushClip).rect = worldRect; }

void FrameRecord::popClip() { add(Step::Kind::PopClip); }

void FrameRecord::clear(Color4 color) { add(Step::Kind::Clear).color = color; }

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
