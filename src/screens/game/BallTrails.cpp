#include "screens/game/BallTrails.h"

#include <cmath>

#include "engine/platform/Platform.h"
#include "engine/scene/Director.h"

namespace {

// Finishing times allow for rounding as timed actions do, so a picture of 54
// frames' life goes in its 54th frame.
constexpr double kTimeTolerance = 1e-6;

thread_local bool keptWithoutDrawing = false;

}  // namespace

bool BallTrails::wanted() {
    engine::Platform* platform = engine::Director::instance().platform();
    return !platform || keptWithoutDrawing || platform->canvas();
}

void BallTrails::keepWithoutDrawing(bool keep) { keptWithoutDrawing = keep; }

BallTrails::BallTrails() { schedule("age", [this](float dt) { age(dt); }); }

std::shared_ptr<BallTrails> BallTrails::of(engine::Node& field) {
    for (const engine::NodePtr& child : field.children())
        if (auto trails = std::dynamic_pointer_cast<BallTrails>(child)) return trails;
    auto trails = std::make_shared<BallTrails>();
    field.addChild(trails, kZ);
    return trails;
}

void BallTrails::leave(engine::TexturePtr texture, engine::Vec2 position, float sx, float sy) {
    const uint64_t frame = engine::Director::instance().frameCount();
    records_.push_back(Record{std::move(texture), position, sx, sy, 0.0, frame});
}

void BallTrails::age(float dt) {
    // A picture left during this frame starts ageing in the next, as an action would.
    const uint64_t frame = engine::Director::instance().frameCount();
    for (size_t i = first_; i < records_.size(); ++i)
        if (records_[i].frame != frame) records_[i].elapsed += dt;
    // Older pictures come first and all age alike, so the vanished ones are a prefix.
    while (first_ < records_.size() && records_[first_].elapsed + kTimeTolerance >= kLife) {
        records_[first_].texture.reset();
        ++first_;
    }
    // Reclaim the front once it is the larger part; the capacity stays.
    if (first_ > 0 && first_ >= records_.size() - first_) {
        records_.erase(records_.begin(), records_.begin() + static_cast<std::ptrdiff_t>(first_));
        first_ = 0;
    }
}

BallTrails::Picture BallTrails::picture(size_t i) const {
    const Record& r = records_[first_ + i];
    // The fraction of the life gone by, computed as a timed action does.
    const float t = static_cast<float>(r.elapsed / kLife);
    Picture p;
    p.texture = r.texture;
    p.position = r.position;
    p.scaleX = r.scaleX + (0 - r.scaleX) * t;
    p.scaleY = r.scaleY + (0 - r.scaleY) * t;
    p.opacity = static_cast<uint8_t>(std::lround(float(kOpacity) + (0.0f - float(kOpacity)) * t));
    return p;
}

void BallTrails::draw(engine::Canvas& canvas, const engine::Affine& toWorld) {
    if (!sprite_) sprite_ = engine::Sprite::create();
    engine::Sprite& sprite = *sprite_;
    for (size_t i = 0; i < size(); ++i) {
        Picture p = picture(i);
        if (sprite.texture() != p.texture) sprite.setTexture(p.texture);
        sprite.setPosition(p.position);
        sprite.setScale(p.scaleX, p.scaleY);
        sprite.setOpacity(p.opacity);
        sprite.visit(canvas, toWorld);
    }
}
