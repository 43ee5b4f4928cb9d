/*
 * Records canvas calls as a list of steps that can be compared with another frame's list and
 * replayed on a real canvas. restart must come first for each frame, as it sets the world size and
 * clip count that fillRect relies on to decide whether a fill hides everything recorded before it.
 */
#include "engine/scene/FrameRecord.h"

#include <algorithm>

namespace engine {

void FrameRecord::restart(Size pixels, Size world) {
    pixels_ = pixels;
    world_ = world;
    clips_ = 0;
    steps_.clear();
}

bool FrameRecord::coversWorld(Size size, const Affine& toWorld) const {
    // With b or c nonzero the rectangle may be turned or skewed, and its two opposite corners no
    // longer tell what it covers.
    if (clips_ > 0 || toWorld.b != 0 || toWorld.c != 0) return false;
    const Vec2 a = toWorld.apply({0, 0}), b = toWorld.apply({size.width, size.height});
    // Min and max allow for a negative scale, which swaps the corners: a = (640, 0) and b = (0,
    // 1136) still cover a 640 x 1136 world.
    return std::min(a.x, b.x) <= 0 && std::min(a.y, b.y) <= 0 && std::max(a.x, b.x) >= world_.width &&
           std::max(a.y, b.y) >= world_.height;
}

FrameRecord::Step& FrameRecord::add(Step::Kind kind) {
    // Fields a step kind doesn't set keep their defaults, so they compare equal between frames.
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
    // Since no clip is open here, the dropped steps can't include a push whose pop is still to
    // come.
    if (color.a == 255 && coversWorld(size, toWorld)) {
        steps_.clear();  // all of it painted over
        clear(color);
        return;
    }
    Step& step = add(Step::Kind::Fill);
    step.color = color;
    step.size = size;
    step.toWorld = toWorld;
}

void FrameRecord::pushClip(Rect worldRect) {
    ++clips_;
    add(Step::Kind::PushClip).rect = worldRect;
}

void FrameRecord::popClip() {
    // Stopping at zero keeps a surplus pop from cancelling out a later push, which would make a
    // clipped fill count as covering the world.
    clips_ = std::max(0, clips_ - 1);
    add(Step::Kind::PopClip);
}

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
