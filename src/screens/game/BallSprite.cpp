#include "screens/game/BallSprite.h"

#include "engine/scene/Texture.h"
#include "screens/game/BallTrails.h"

std::shared_ptr<BallSprite> BallSprite::create() { return std::make_shared<BallSprite>(); }

void BallSprite::showType(BallType type) {
    type_ = type;
    trailTexture_ = engine::TextureCache::instance().get(ballImage(type));
    setTexture(trailTexture_);
}

void BallSprite::initWithType(BallType type, float diameter) {
    showType(type);
    // A missing picture leaves an empty sprite; the attempt's ball keeps its size.
    const float width = contentSize().width;
    if (width > 0) setScale(diameter / width);
    // Where nothing is ever drawn the trail is skipped altogether: no rule reads it.
    if (BallTrails::wanted()) schedule("trail", [this](float dt) { addSprite(dt); });
}

void BallSprite::initWithBall(const AttemptBall& ball, engine::Vec2 at) {
    initWithType(ball.type, ball.diameter);
    setPosition(at);
}

void BallSprite::changeBallType(BallType type) {
    // Only ever called with Hit; the picture is the Hit one whatever the argument.
    type_ = type;
    auto& cache = engine::TextureCache::instance();
    setTexture(cache.get(ballImage(BallType::Hit)));
    trailTexture_ = cache.get(ballImage(type));
}

void BallSprite::addSprite(float) {
    engine::Node* field = parent();
    if (!field) return;
    // The field's trails, looked up again only when the ball has changed fields.
    std::shared_ptr<BallTrails> trails = trails_.lock();
    if (!trails || trails->parent() != field) {
        trails = BallTrails::of(*field);
        trails_ = trails;
    }
    trails->leave(trailTexture_, position(), scaleX(), scaleY());
}
