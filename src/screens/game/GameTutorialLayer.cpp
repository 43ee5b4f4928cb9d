/*
 * Plays the tutorial stages on top of the ordinary attempt, replacing the ball set-up, adding to
 * the per-frame judgement and choosing what follows a clear. setEnemy shows the texts for the
 * stage, and gameStart and next hide them again. The title label is made only after the layer is
 * in its scene, so the methods that touch it check for null first.
 */
#include "screens/game/GameTutorialLayer.h"

#include "engine/scene/Director.h"
#include "layout/FieldLayout.h"
#include "overlays/LocalizedLabel.h"
#include "text/Utility.h"

engine::ScenePtr GameTutorialLayer::createScene() {
    auto layer = create();
    auto scene = makeScene(layer);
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
    // This ball skips addStageBall and its shift for the window height. It must be first in the
    // list, since updateGame takes entry 0 as the still ball and entry 1 as the dropped one.
    if (stageNumber_ == 2) {
        messageLabel_->setString(Utility::getLocalizedString("TUTORIAL_2"));
        auto ball = BallSprite::create();
        ball->initTutorialBall();
        balls_.push_back(ball);
        fieldLayer_->addChild(ball, 20);
    } else if (stageNumber_ == 1) {
        messageLabel_->setString(Utility::getLocalizedString("TUTORIAL_1"));
    } else {
        GameLayer::setEnemy();
        messageLabel_->setString(Utility::getLocalizedString(stageNumber_ == 4 ? "TUTORIAL_4" : "TUTORIAL_3"));
    }
    if (stageNumber_ >= 3) tryButton_->setVisible(true);
}

void GameTutorialLayer::updateGame(float dt) {
    GameLayer::updateGame(dt);
    // The still ball of stage 2 never leaves: a drop that misses it loses once
    // the dropped ball is far below the field.
    if (stageNumber_ != 2 || balls_.size() < 2) return;
    // The size check above also covers an attempt that the base call has just ended, which empties
    // the list. A still ball at or below 0 is no miss.
    if (balls_[0]->position().y > 0 && !ballInHand_ && balls_[1]->position().y < -2000) lose(AttemptEnd::Missed);
}

void GameTutorialLayer::next() {
    if (tutorialLabel_) tutorialLabel_->setVisible(false);
    messageLabel_->setVisible(false);
    if (stageNumber_ != 4) {
        GameLayer::next();
        return;
    }
    // The qualified name matters: a plain createScene() would build another tutorial screen, while
    // stage 5 belongs to the ordinary game.
    auto scene = GameLayer::createScene();
    GameLayer::fromScene(scene)->initWithLevel(5);
    engine::Director::instance().replaceScene(scene);
}
