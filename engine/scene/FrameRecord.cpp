#include "engine/scene/FrameRecord.h"

namespace engine {

void FrameRecord::restart(Size pixels) {
    pixels_ = pixels;
    steps_.clear();
}

void FrameRecord::drawTexture(const Texture& texture, Rect source, Size quadSize, const Affine& toWorld,
                              Color4 tint, bool flipX, bool flipY) {
    steps_.push_back({.kind = Step::Kind::Texture,
                      .flipX = flipX,
                      .flipY = flipY,
                      .color = tint,
                      .texture = &texture,
                      .stamp = texture.contentStamp(),
                      .rect = source,
                      .size = quadSize,
                      .toWorld = toWorld});
}

void FrameRecord::fillRect(Size size, const Affine& toWorld, Color4 color) {
    steps_.push_back({.kind = Step::Kind::Fill, .color = color, .size = size, .toWorld = toWorld});
}

void FrameRecord::pushClip(Rect worldRect) { steps_.push_back({.kind = Step::Kind::PushClip, .rect = worldRect}); }

void FrameRecord::popClip() { steps_.push_back({.kind = Step::Kind::PopClip}); }

void FrameRecord::clear(Color4 color) { steps_.push_back({.kind = Step::Kind::Clear, .color = color}); }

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
