#include "screens/game/GameLayer.h"

#include "engine/scene/Director.h"
#include "layout/FieldLayout.h"
#include "layout/FollowCentre.h"
#include "overlays/LocalizedLabel.h"

engine::ScenePtr GameLayer::makeScene(const std::shared_ptr<GameLayer>& layer) {
    auto scene = engine::Scene::create();
    layer->setScale(field::scale());
    scene->addChild(layer, 0, kTag);
    scene->setName(layer->isGameTutorial() ? "tutorial" : "game");  // what the trace calls it
    return scene;
}

engine::ScenePtr GameLayer::createScene() { return makeScene(create()); }

std::shared_ptr<GameLayer> GameLayer::create() { return std::make_shared<GameLayer>(); }

std::shared_ptr<GameLayer> GameLayer::fromScene(const engine::ScenePtr& scene) {
    return scene ? std::dynamic_pointer_cast<GameLayer>(scene->childByTag(kTag)) : nullptr;
}

void GameLayer::initCommon() {
    engine::Size win = field::window();
    initWithColor(engine::Color4{255, 255, 255, 255}, win.width, win.height);
    topView();
    coverMargins();
    layFieldGround();
}

void GameLayer::layFieldGround() {
    if (field::bottom() >= 0) return;
    auto ground = engine::ColorLayer::create(engine::Color4{0, 0, 0, 255}, field::kWidth, field::kHeight);
    ground->setPosition(0, field::bottom());
    fieldLayer_->addChild(ground, -1, kGroundTag);
}

void GameLayer::coverMargins() {
    const float margin = field::margin();
    if (margin <= 0) return;
    // Black strips over the window's margins above and below the field, in
    // front of the balls: a ball shows from the field's bottom edge on and
    // leaves the screen at its top edge, as on a window of 9:16.
    const float width = field::window().width / field::scale();
    const float left = (field::window().width - width) / 2;
    for (float y : {field::bottom() - margin, field::top()}) {
        auto strip = engine::ColorLayer::create(engine::Color4{0, 0, 0, 255}, width, margin);
        strip->setPosition(left, y);
        fieldLayer_->addChild(strip, kMarginZ, kMarginTag);
    }
}

void GameLayer::designSizeChanged(engine::Size from, engine::Size to) {
    field::followCentre(*this, from, to);
    setScale(field::scale());
    if (!fieldLayer_) return;  // the screen waits for its stage document
    // The field layer covers the window; what lies on it moves with the centre.
    fieldLayer_->setPosition(0, 0);
    field::followCentre(*fieldLayer_, from, to);
    placeBalls();  // the field's bottom edge moved on the layer
    while (fieldLayer_->childByTag(kMarginTag)) fieldLayer_->removeChildByTag(kMarginTag);
    coverMargins();
    while (fieldLayer_->childByTag(kGroundTag)) fieldLayer_->removeChildByTag(kGroundTag);
    layFieldGround();
    placePauseDim();
    // Placed from the picture's corner and the window's height rather than its centre.
    logo_->setPosition(to.width - 20, field::windowBottom() + 20);
    messageLabel_->setPosition(to.width / 2 + 5, to.height * 3 / 5);
}
