#pragma once
// A ball on the field: a sprite with a circular physics body, its kind, a
// velocity saved across a pause, and a fading trail left every frame (where
// anything is drawn).

#include <memory>

#include "engine/scene/Sprite.h"
#include "layout/FieldPhysics.h"
#include "screens/game/BallType.h"
#include "stagedoc/BallDescription.h"

class BallTrails;

class BallSprite : public engine::Sprite {
public:
    /// A new, empty ball (saved velocity (0, 0)); build it with one of the inits.
    static std::shared_ptr<BallSprite> create();

    /// A stage ball of `type` (always Enemy) from its description: width and body
    /// diameter size × 5 + 35, at (px × 64, −py × 64) (the caller then moves it
    /// down by (1136 − H) / 2), gravity off, velocity (mx × 40, my × 40 + 200)
    /// field units per second, trail on.
    void initWithParamsWithType(const BallDescription& values, BallType type);
    /// The player's ball of size step `size`: gravity on, velocity (0, −150)
    /// window units per second until it is released, trail on.
    void initWithType(BallType type, int size);
    /// The tutorial's still Enemy ball: diameter 60 at (W / 2, H / 3), gravity
    /// off, velocity zero, trail on.
    void initTutorialBall();

    BallType type() const { return type_; }
    /// Turns a touched Enemy into a Hit ball: the Hit picture and gravity on.
    void changeBallType(BallType type);
    /// Remembers the current velocity and stops the ball.
    void ballStop();
    /// Gives the ball back the remembered velocity ((0, 0) if never stopped).
    void ballResume();
    /// The field's scale changed by `factor`: the velocity kept by ballStop
    /// (in window units) changes with it.
    void rescaleSavedVelocity(float factor) { savedVelocity_ = savedVelocity_ * factor; }
    /// Leaves one trail picture at the ball's place on its field's trails
    /// (BallTrails; scheduled every frame while trails are wanted).
    void addSprite(float dt);

    /// The diameter of a ball of size step `size`, in field units.
    static float diameterOf(int size) { return field::ballDiameter(size); }

private:
    void setUp(BallType type, float diameter, bool gravity, engine::Vec2 velocity);
    void showType(BallType type);

    BallType type_ = BallType::Enemy;
    engine::Vec2 savedVelocity_;
    engine::TexturePtr trailTexture_;  // the current type's picture, kept for the trail
    std::weak_ptr<BallTrails> trails_;  // the trails of the field it last left a picture on
};

using BallSpritePtr = std::shared_ptr<BallSprite>;
