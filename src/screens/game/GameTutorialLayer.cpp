/*
 * Puts the tutorial's texts around the game layer's own flow: each override switches the heading
 * and message, then leaves the play to the base class. The texts are hidden while a size is
 * chosen, shown once the attempt is set up, and hidden again on the way to the next stage.
 */
#include "screens/game/GameTutorialLayer.h"

#include "engine/scene/Director.h"
#include "layout/FieldLayout.h"
#include "overlays/LocalizedLabel.h"
#include "play/Progress.h"
#include "text/Utility.h"

engine::ScenePtr GameTutorialLayer::createScene() {
    auto layer = create();
    auto scene = makeScene(layer);
    // Only this call makes the heading; a layer from create() alone has none, hence the null
    // checks below.
    layer->setTutoLabel();
    return scene;
}

std::shared_ptr<GameTutorialLayer> GameTutorialLayer::create() { return std::make_shared<GameTutorialLayer>(); }

void GameTutorialLayer::setTutoLabel() {
    const engine::Size w = field::window();
    tutorialLabel_ = LocalizedLabel::create("TUTORIAL", 48);
    tutorialLabel_->setTextColor(field::kTextGreen);
    tutorialLabel_->setPosition(w.width / 2, w.height * 3 / 5 + 110);
    tutorialLabel_->setAlignment(engine::TextAlign::Left, engine::VerticalAlign::Center);
    tutorialLabel_->setVisible(false);
    addChild(tutorialLabel_, 1000);
}

void GameTutorialLayer::gameStart(float dt) {
    GameLayer::gameStart(dt);
    if (tutorialLabel_) tutorialLabel_->setVisible(false);
    messageLabel_->setVisible(false);
}

void GameTutorialLayer::setEnemy() {
    if (tutorialLabel_) tutorialLabel_->setVisible(true);
    messageLabel_->setVisible(true);
    // The attempt knows each tutorial stage's field: none, the still ball, or the level file's.
    GameLayer::setEnemy();
    static constexpr const char* kMessages[] = {"TUTORIAL_1", "TUTORIAL_2", "TUTORIAL_3", "TUTORIAL_4"};
    // Stage 3 takes kMessages[2], "TUTORIAL_3"; a number outside 1 to 4 would index past the
    // array.
    if (progress::isTutorial(stageNumber_))
        messageLabel_->setString(Utility::getLocalizedString(kMessages[stageNumber_ - 1]));
    if (stageNumber_ >= 3) tryButton_->setVisible(true);
}

void GameTutorialLayer::next() {
    if (tutorialLabel_) tutorialLabel_->setVisible(false);
    messageLabel_->setVisible(false);
    // The base moves through built-in stages on this same layer, where isGameTutorial() stays true
    // and a clear shows no share panel, so stage 4 needs a new scene.
    if (stageNumber_ != 4) {
        GameLayer::next();
        return;
    }
    auto scene = GameLayer::createScene();
    GameLayer::fromScene(scene)->initWithLevel(5);
    engine::Director::instance().replaceScene(scene);
}
