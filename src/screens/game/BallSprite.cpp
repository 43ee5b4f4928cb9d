#include "screens/game/BallSprite.h"

#include "engine/physics/Physics.h"
#include "engine/scene/Texture.h"
#include "layout/FieldLayout.h"
#include "layout/FieldPhysics.h"
#include "screens/game/BallTrails.h"

std::shared_ptr<BallSprite> BallSprite::create() { return std::make_shared<BallSprite>(); }

void BallSprite::showType(BallType type) {
    type_ = type;
    trailTexture_ = engine::TextureCache::instance().get(ballImage(type));
    setTexture(trailTexture_);
}

void BallSprite::setUp(BallType type, float diameter, bool gravity, engine::Vec2 velocity) {
    showType(type);
    // A missing picture leaves an empty sprite; its body still has the full size.
    float width = contentSize().width;
    if (width > 0) setScale(diameter / width);
    // The physics world works in window units, so the radius takes the field's
    // scale, like the velocities and the gravity do.
    auto body = engine::PhysicsBody::createCircle(diameter / 2 * field::scale(), field::kBallMaterial);
    body->setDynamic(true);
    body->setRotationEnabled(true);
    body->setContactTestBitmask(1);
    body->setGravityEnabled(gravity);
    body->setVelocity(velocity);
    setPhysicsBody(std::move(body));
    // Where nothing is ever drawn the trail is skipped altogether: no rule reads it.
    if (BallTrails::wanted()) schedule("trail", [this](float dt) { addSprite(dt); });
}

void BallSprite::initWithParamsWithType(const BallDescription& values, BallType type) {
    float s = field::scale();
    setUp(type, diameterOf(values.size), false, field::launchVelocity(values) * s);
    setPosition(field::ballStart(values));
}

void BallSprite::initWithType(BallType type, int size) {
    setUp(type, diameterOf(size), true, engine::Vec2(0, -150));
}

void BallSprite::initTutorialBall() {
    engine::Size win = field::window();
    setUp(BallType::Enemy, 60, false, engine::Vec2(0, 0));
    setPosition(win.width / 2, win.height / 3);
}

void BallSprite::changeBallType(BallType type) {
    // Only ever called with Hit; the picture is the Hit one whatever the argument.
    type_ = type;
    auto& cache = engine::TextureCache::instance();
    setTexture(cache.get(ballImage(BallType::Hit)));
    trailTexture_ = cache.get(ballImage(type));
    if (physicsBody()) physicsBody()->setGravityEnabled(true);
}

void BallSprite::ballStop() {
    if (!physicsBody()) return;
    savedVelocity_ = physicsBody()->velocity();
    physicsBody()->setVelocity(engine::Vec2(0, 0));
}

void BallSprite::ballResume() {
    if (physicsBody()) physicsBody()->setVelocity(savedVelocity_);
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
