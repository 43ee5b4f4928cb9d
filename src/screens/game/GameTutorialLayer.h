#pragma once
// The tutorial: stages 1 to 4 on a variant of the game layer with a heading
// and a message per stage. Stage 1 has no balls, stage 2 one still ball (and
// a missed drop loses), stages 3 and 4 come from their level files; after
// stage 4 a plain game layer opens stage 5.

#include <memory>

#include "screens/game/GameLayer.h"

class GameTutorialLayer : public GameLayer {
public:
    /// As GameLayer::createScene with a tutorial layer, its heading added.
    /// Call initWithLevel(n) on `GameLayer::fromScene(scene)` next.
    static engine::ScenePtr createScene();
    static std::shared_ptr<GameTutorialLayer> create();

    /// Creates the hidden "TUTORIAL" heading.
    void setTutoLabel();

    /// The game layer's choice, with heading and message hidden.
    void gameStart(float dt) override;
    /// Shows heading and message and starts the attempt.
    void setEnemy() override;
    /// The next tutorial stage, or stage 5 on a plain game layer after stage 4.
    void next() override;
    bool isGameTutorial() const override { return true; }

    LocalizedLabel* tutorialLabel() const { return tutorialLabel_.get(); }

private:
    std::shared_ptr<LocalizedLabel> tutorialLabel_;
};
