// A body's settings, kept whether or not it is in a world, and passed on to its
// Box2D body while it is.

#include "engine/physics/PhysicsInternal.h"

namespace engine {

PhysicsBody::PhysicsBody() : impl_(std::make_unique<Impl>()) {}

PhysicsBody::~PhysicsBody() {
    if (impl_->world) impl_->world->detach(*this);
}

std::shared_ptr<PhysicsBody> PhysicsBody::createCircle(float radius, PhysicsMaterial material) {
    std::shared_ptr<PhysicsBody> body(new PhysicsBody());
    body->impl_->shape = Impl::Shape::Circle;
    body->impl_->radius = radius;
    body->impl_->material = material;
    return body;
}

std::shared_ptr<PhysicsBody> PhysicsBody::createBox(Size size, PhysicsMaterial material) {
    std::shared_ptr<PhysicsBody> body(new PhysicsBody());
    body->impl_->shape = Impl::Shape::Box;
    body->impl_->box = size;
    body->impl_->material = material;
    return body;
}

void PhysicsBody::setDynamic(bool dynamic) {
    dynamic_ = dynamic;
    if (impl_->world) impl_->world->applyMotionSettings(*this);
}

void PhysicsBody::setRotationEnabled(bool enabled) {
    impl_->rotation = enabled;
    if (impl_->world) impl_->world->applyMotionSettings(*this);
}

void PhysicsBody::setGravityEnabled(bool enabled) {
    gravity_ = enabled;
    // Box2D allows this during a step, so contact callbacks can switch gravity.
    if (impl_->b2) impl_->b2->SetGravityScale(enabled ? 1.0f : 0.0f);
}

void PhysicsBody::setVelocity(Vec2 v) {
    impl_->storedVelocity = v;
    if (impl_->b2) impl_->b2->SetLinearVelocity(toMetres(v));
}

Vec2 PhysicsBody::velocity() const {
    if (impl_->b2) return toUnits(impl_->b2->GetLinearVelocity());
    return impl_->storedVelocity;
}

void PhysicsBody::setPosition(Vec2 p) {
    impl_->storedPosition = p;
    // Box2D is locked during a step (contact callbacks): a body in a world is
    // only moved between steps.
    if (impl_->b2 && !(impl_->world && impl_->world->stepping))
        impl_->b2->SetTransform(toMetres(p), impl_->b2->GetAngle());
}

Vec2 PhysicsBody::position() const {
    if (impl_->b2) return toUnits(impl_->b2->GetPosition());
    return impl_->storedPosition;
}

void PhysicsBody::removeFromWorld() {
    if (impl_->world) impl_->world->detach(*this);
}

bool PhysicsBody::isInWorld() const { return impl_->world != nullptr; }

}  // namespace engine
