#pragma once
// A ball drawn on the field: a sprite of its kind's picture at the size of
// its diameter, and a fading trail left every frame (where anything is
// drawn). Where it is and how it moves is the attempt's (play/Attempt.h);
// the game screen places the sprite from it every frame.

#include <memory>

#include "engine/scene/Sprite.h"
#include "play/Attempt.h"
#include "screens/game/BallType.h"

class BallTrails;

class BallSprite : public engine::Sprite {
public:
    /// A new, empty ball; build it with initWithType.
    static std::shared_ptr<BallSprite> create();

    /// A ball of `type` with the picture of its kind, `diameter` field units
    /// wide, trail on.
    void initWithType(BallType type, float diameter);
    /// The ball of `ball`: its kind, its diameter, at `at` (the layer's place
    /// of its field position).
    void initWithBall(const AttemptBall& ball, engine::Vec2 at);

    BallType type() const { return type_; }
    /// Turns a touched Enemy into a Hit ball: the Hit picture.
    void changeBallType(BallType type);
    /// Leaves one trail picture at the ball's place on its field's trails
    /// (BallTrails; scheduled every frame while trails are wanted).
    void addSprite(float dt);

private:
    void showType(BallType type);

    BallType type_ = BallType::Enemy;
    engine::TexturePtr trailTexture_;  // the current type's picture, kept for the trail
    std::weak_ptr<BallTrails> trails_;  // the trails of the field it last left a picture on
};

using BallSpritePtr = std::shared_ptr<BallSprite>;
