// Contact events: reported to the world's listener when both bodies' masks
// ask for it; a refused contact stays disabled for as long as it lasts.

#include "engine/physics/PhysicsInternal.h"

namespace engine {

namespace {

PhysicsBody* bodyOf(b2Fixture* fixture) {
    return reinterpret_cast<PhysicsBody*>(fixture->GetBody()->GetUserData().pointer);
}

bool wantsReport(const PhysicsBody& a, const PhysicsBody& b) {
    return (a.categoryBitmask() & b.contactTestBitmask()) != 0 &&
           (b.categoryBitmask() & a.contactTestBitmask()) != 0;
}

}  // namespace

void ContactRelay::BeginContact(b2Contact* contact) {
    PhysicsBody* a = bodyOf(contact->GetFixtureA());
    PhysicsBody* b = bodyOf(contact->GetFixtureB());
    // A body removed earlier in this step has no owner any more: it collides
    // with nothing and nobody hears of it.
    if (!a || !b) {
        world_.refused.insert(contact);
        contact->SetEnabled(false);
        return;
    }
    if (!world_.listener || !wantsReport(*a, *b)) return;
    PhysicsContact event{a, b};
    std::shared_ptr<ContactBeginListener> listener = world_.listener;
    if (!(*listener)(event)) {
        world_.refused.insert(contact);
        contact->SetEnabled(false);
    }
}

void ContactRelay::EndContact(b2Contact* contact) { world_.refused.erase(contact); }

void ContactRelay::PreSolve(b2Contact* contact, const b2Manifold*) {
    // Called for every touching contact at every solve: nothing to do while no
    // contact is refused and no body was removed during this step.
    if (world_.refused.empty() && world_.graveyard.empty()) return;
    // Box2D re-enables every contact before each solve.
    if (world_.refused.count(contact) ||
        !bodyOf(contact->GetFixtureA()) || !bodyOf(contact->GetFixtureB())) {
        contact->SetEnabled(false);
    }
}

}  // namespace engine
