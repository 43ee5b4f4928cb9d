#include "play/Attempt.h"

#include <algorithm>

#include "engine/physics/Physics.h"
#include "layout/FieldPhysics.h"

namespace {

// The world is stepped with the frame's length as a float, as a frame loop
// hands it out.
constexpr float kStep = static_cast<float>(Attempt::kStepSeconds);
// The still ball of the tutorial's stage 2.
constexpr float kStillBallDiameter = 60;
constexpr engine::Vec2 kStillBallAt{field::kWidth / 2, field::kHeight / 3};
// A dropped ball waits in hand, falling, parked 50 units above the top edge
// far to the side; it is dropped from 50 units above the top edge, at rest.
constexpr float kDropHeight = field::kHeight + 50;
constexpr engine::Vec2 kHeldStartVelocity{0, -150};
// The rules' distances and speeds, in field units.
constexpr float kGoneBelow = -50;          // a ball this far below the bottom edge, moving down, is gone
constexpr float kLostBelow = -100;         // the dropped ball this far below: the try bar is offered
constexpr float kAliveAbove = -100;        // an Enemy sinking slower than this still counts as rising
constexpr float kStallBelow = -80;         // an Enemy sinking slower than this (but sinking) stalls
constexpr float kStallAfter = 9.0f;        // seconds before a stall counts
constexpr float kMissedBelow = -2000;      // tutorial stage 2: the dropped ball is this far down
// The countdown: a digit a second, the attempt lost 3.5 s after it starts.
constexpr int kDigitFrames = 60;
constexpr int kCountdownFrames = 210;

}  // namespace

AttemptStage AttemptStage::numbered(int number, std::vector<BallDescription> balls) {
    AttemptStage stage;
    stage.dropBeforeStart = number >= 1 && number <= 4;
    stage.tryBar = number != 1 && number != 2;
    stage.stillBall = number == 2;
    if (number > 2) stage.balls = std::move(balls);
    return stage;
}

struct Attempt::World {
    engine::PhysicsWorld physics;
    std::vector<std::shared_ptr<engine::PhysicsBody>> walls;
    /// The stage balls, then the dropped ball once it is in play.
    std::vector<std::shared_ptr<engine::PhysicsBody>> bodies;
    std::vector<BallType> types;
    std::vector<float> diameters;
    std::vector<bool> gone;
    std::vector<engine::Vec2> pausedVelocities;
    std::shared_ptr<engine::PhysicsBody> held;
    float heldDiameter = 0;
    /// Balls turned into Hit by the last step's contacts, for their events.
    std::vector<int> hits;

    static std::shared_ptr<engine::PhysicsBody> ballBody(float diameter, bool gravity, engine::Vec2 at,
                                                         engine::Vec2 velocity) {
        auto body = engine::PhysicsBody::createCircle(diameter / 2, field::kBallMaterial);
        body->setDynamic(true);
        body->setRotationEnabled(true);
        body->setContactTestBitmask(1);
        body->setGravityEnabled(gravity);
        body->setVelocity(velocity);
        body->setPosition(at);
        return body;
    }

    void addBall(std::shared_ptr<engine::PhysicsBody> body, BallType type, float diameter) {
        physics.addBody(*body);
        bodies.push_back(std::move(body));
        types.push_back(type);
        diameters.push_back(diameter);
        gone.push_back(false);
    }

    int indexOf(const engine::PhysicsBody* body) const {
        for (size_t i = 0; i < bodies.size(); ++i)
            if (bodies[i].get() == body) return int(i);
        return -1;
    }

    /// A dropped ball touching an untouched one turns it into a Hit ball.
    void onContact(const engine::PhysicsContact& contact) {
        const int a = indexOf(contact.a), b = indexOf(contact.b);
        if (a < 0 || b < 0) return;
        auto turn = [this](int player, int enemy) {
            if (types[size_t(player)] != BallType::Player || types[size_t(enemy)] != BallType::Enemy) return;
            types[size_t(enemy)] = BallType::Hit;
            bodies[size_t(enemy)]->setGravityEnabled(true);
            hits.push_back(enemy);
        };
        turn(a, b);
        turn(b, a);
    }
};

Attempt::Attempt(const AttemptStage& stage, int sizeStep) : world_(std::make_unique<World>()), rules_(stage) {
    World& w = *world_;
    w.physics.setGravity({0, -field::kGravity});
    w.physics.setContactBeginListener([&w](engine::PhysicsContact& contact) {
        w.onContact(contact);
        return true;
    });
    for (float x : field::kWallCentres) {
        auto wall = engine::PhysicsBody::createBox(field::kWallSize, field::kWallMaterial);
        wall->setDynamic(false);
        wall->setRotationEnabled(false);
        wall->setPosition({x, field::kHeight / 2});
        w.physics.addBody(*wall);
        w.walls.push_back(std::move(wall));
    }
    w.heldDiameter = field::ballDiameter(sizeStep);
    w.held = World::ballBody(w.heldDiameter, true, {kParkedX, kDropHeight}, kHeldStartVelocity);
    w.physics.addBody(*w.held);
    if (rules_.stillBall) {
        w.addBall(World::ballBody(kStillBallDiameter, false, kStillBallAt, {0, 0}), BallType::Enemy,
                  kStillBallDiameter);
    } else {
        for (const BallDescription& ball : rules_.balls) {
            const float d = field::ballDiameter(ball.size);
            w.addBall(World::ballBody(d, false, field::ballStart(ball), field::launchVelocity(ball)), BallType::Enemy, d);
        }
    }
    // A field without stage balls has nothing to wait for: the drop is open at once.
    if (w.bodies.empty()) started_ = true;
}

Attempt::~Attempt() = default;

bool Attempt::acceptsDrop() const { return !ended_ && inHand_ && !paused_ && (started_ || rules_.dropBeforeStart); }

bool Attempt::drop(float x) {
    if (!acceptsDrop()) return false;
    World& w = *world_;
    inHand_ = false;
    w.held->setPosition({x, kDropHeight});
    w.held->setVelocity({0, 0});
    w.addBall(w.held, BallType::Player, w.heldDiameter);
    return true;
}

void Attempt::pause() {
    if (ended_ || paused_) return;
    paused_ = true;
    pauses_.push_back({frame_, 0});
    World& w = *world_;
    w.pausedVelocities.clear();
    for (const auto& body : w.bodies) {
        w.pausedVelocities.push_back(body->velocity());
        body->setVelocity({0, 0});
    }
    w.physics.setGravity({0, 0});
}

void Attempt::resume() {
    if (!paused_) return;
    paused_ = false;
    if (!pauses_.empty()) pauses_.back().to = frame_;
    World& w = *world_;
    for (size_t i = 0; i < w.bodies.size() && i < w.pausedVelocities.size(); ++i)
        w.bodies[i]->setVelocity(w.pausedVelocities[i]);
    w.physics.setGravity({0, -field::kGravity});
}

bool Attempt::useTryBar() {
    if (ended_ || !tryBarOffered_) return false;
    finish(AttemptEnd::None);
    return true;
}

void Attempt::abandon() {
    if (!ended_) finish(AttemptEnd::None);
}

const std::vector<AttemptEvent>& Attempt::step() {
    lastEvents_.clear();
    if (ended_) return lastEvents_;
    ++frame_;
    const bool counting = countdownRunning();
    judge();
    if (!ended_ && counting && !paused_) tickCountdown();
    if (!ended_) {
        world_->physics.step(kStep);
        for (int ball : world_->hits) emit({AttemptEvent::Kind::BallHit, frame_, ball});
        world_->hits.clear();
    }
    return lastEvents_;
}

void Attempt::advance() {
    ++frame_;
    world_->physics.step(kStep);
    world_->hits.clear();
}

void Attempt::stepUntilEnd(uint64_t maxFrames) {
    while (!ended_ && frame_ < maxFrames) step();
}

void Attempt::judge() {
    World& w = *world_;
    elapsed_ += kStep;
    bool allGone = true, failed = false, playerLost = false, enemyAlive = false, stalled = false;
    for (size_t i = 0; i < w.bodies.size(); ++i) {
        const engine::Vec2 p = w.bodies[i]->position();
        const float vy = w.bodies[i]->velocity().y;
        const bool enemy = w.types[i] == BallType::Enemy;
        if (enemy && p.y > field::kHeight) failed = true;
        const bool gone = p.y < kGoneBelow && vy < 0;
        if (gone && !w.gone[i]) {
            w.gone[i] = true;
            emit({AttemptEvent::Kind::BallOut, frame_, int(i)});
        }
        allGone = allGone && gone;
        if (!started_ && enemy && p.y > 0) {
            started_ = true;
            elapsed_ = 0;
        }
        if (p.y < kLostBelow && w.types[i] == BallType::Player && !tryBarOffered_) playerLost = true;
        if (enemy && vy >= kAliveAbove) enemyAlive = true;
        if (elapsed_ > kStallAfter && !countdownRunning() && enemy && vy > kStallBelow && vy < 0) stalled = true;
    }
    if (playerLost && enemyAlive && rules_.tryBar) {
        tryBarOffered_ = true;
        emit({AttemptEvent::Kind::TryBarOffered, frame_});
    }
    if (allGone && !inHand_) return finish(AttemptEnd::Cleared);
    if (failed) return finish(AttemptEnd::Top);
    if (stalled) {
        countdownFrames_ = 0;
        emit({AttemptEvent::Kind::Countdown, frame_, -1, 3});
    }
    if (rules_.stillBall && w.bodies.size() >= 2 && w.bodies[0]->position().y > 0 && !inHand_ &&
        w.bodies[1]->position().y < kMissedBelow)
        finish(AttemptEnd::Missed);
}

void Attempt::tickCountdown() {
    ++countdownFrames_;
    if (countdownFrames_ >= kCountdownFrames) return finish(AttemptEnd::Countdown);
    if (countdownFrames_ % kDigitFrames == 0 && countdownFrames_ <= 2 * kDigitFrames)
        emit({AttemptEvent::Kind::Countdown, frame_, -1, 3 - countdownFrames_ / kDigitFrames});
}

void Attempt::finish(AttemptEnd end) {
    ended_ = true;
    end_ = end;
    endFrame_ = frame_;
    emit({AttemptEvent::Kind::Ended, frame_, -1, 0, end});
}

void Attempt::emit(AttemptEvent event) {
    events_.push_back(event);
    lastEvents_.push_back(event);
}

size_t Attempt::ballCount() const { return world_->bodies.size(); }

AttemptBall Attempt::ball(size_t i) const {
    const World& w = *world_;
    return {w.types[i], w.bodies[i]->position(), w.bodies[i]->velocity(), w.diameters[i]};
}

std::vector<AttemptBall> Attempt::balls() const {
    std::vector<AttemptBall> out;
    out.reserve(ballCount());
    for (size_t i = 0; i < ballCount(); ++i) out.push_back(ball(i));
    return out;
}

AttemptBall Attempt::heldBall() const {
    const World& w = *world_;
    return {BallType::Player, w.held->position(), w.held->velocity(), w.heldDiameter};
}

void Attempt::placeBall(size_t i, engine::Vec2 position, engine::Vec2 velocity) {
    world_->bodies[i]->setPosition(position);
    world_->bodies[i]->setVelocity(velocity);
}
