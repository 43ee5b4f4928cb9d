// After an attempt: revealing the result, retry and next, the picture of the
// field with its square crop, the share panel and the share bonus.

#include <algorithm>
#include <cstdio>
#include <utility>

#include "engine/action/Action.h"
#include "engine/io/FileUtils.h"
#include "engine/scene/Director.h"
#include "engine/scene/Texture.h"
#include "layout/FieldLayout.h"
#include "play/Progress.h"
#include "screens/game/GameLayer.h"
#include "screens/game/ResultLayer.h"
#include "services/DataManager.h"
#include "services/DataSprite.h"
#include "services/Motion.h"
#include "services/NativeCodeLauncher.h"
#include "services/Settings.h"
#include "services/SoundManager.h"
#include "text/Utility.h"

namespace {

constexpr const char* kScreenshotName = "screenshot.png";
constexpr float kPictureSize = 280;
constexpr const char* kShareBonusTimer = "giveInsentiveForAndroid";
constexpr float kShareBonusDelay = 4.0f;  // the bonus comes whether or not the share was completed

std::string screenshotPath() { return engine::FileUtils::instance().writablePath() + kScreenshotName; }

std::string shareText(int bonus) {
    return Utility::getLocalizedString("SHARE_CLEAR_1") + std::to_string(bonus) +
           Utility::getLocalizedString("SHARE_SELECT_2");
}

}  // namespace

void GameLayer::buildSharePanel() {
    const engine::Size w = field::window();
    auto frame = engine::Sprite::create("result/w_flame.png");
    frame->setPosition(w.width / 2, w.height / 2);
    sharePanel_->addChild(frame, 100);

    shareLabel_ = engine::Label::createWithSystemFont(
        shareText(DataManager::getInstance()->getIntData(savekeys::kShareBonus)), 30);
    shareLabel_->setPosition(w.width / 2, w.height / 2 + frame->contentSize().height / 2 - 50);
    sharePanel_->addChild(shareLabel_, 100);

    auto button = engine::MenuItem::create("plus/select/btn_get_on.png", "plus/select/btn_get_off.png",
                                           [this](engine::MenuItem& sender) { pushSSShareBtn(sender); });
    button->setTag(1);
    button->setPosition(0, -290);
    sharePanel_->addChild(engine::Menu::create({button}), 10);
}

void GameLayer::showResult(float) {
    if (hasDropped_ && isCleared_) {
        if (!isShotTaken_) {
            getScreenshot(0);
            unschedule("getScreenshot");
        }
        if (!isGameTutorial() && !trial_) {  // a trial shares nothing
            addSS();
            renderTexture_->saveToFile(screenshotPath());
            sharePanel_->setVisible(true);
        }
    }
    resultLayer_->setVisible(true);
    if (Motion::reduced()) {
        // With less motion the result comes in under a black veil that lifts
        // slowly, rather than in one frame (over the result and the share panel).
        const engine::Size w = engine::Director::instance().winSize();
        auto veil = engine::ColorLayer::create(engine::Color4{0, 0, 0, 255}, 3 * w.width, 3 * w.height);
        veil->setPosition(-w.width, -w.height);
        addChild(veil, 100000);
        using namespace engine::actions;
        veil->runAction(sequence({fadeOut(Motion::glow(0.3f)), removeSelf()}));
    }
    if (isCleared_) {
        resultLayer_->startClearAnimation();
        SoundManager::getInstance()->playEffect("sound/clear_effect.mp3");
    }
}

void GameLayer::retry() {
    resultLayer_->setVisible(false);
    gameStart(0);
}

void GameLayer::next() {
    resultLayer_->setVisible(false);
    int old = stageNumber_;
    stageNumber_ = old + 1;
    if (old < progress::kBuiltinStages) {
        char title[24];
        std::snprintf(title, sizeof title, "STAGE %d", stageNumber_);
        stageLabel_->setString(title);
        gameStart(0);
        return;
    }
    auto scene = createScene();
    fromScene(scene)->initWithAdditional(progress::additionalNumber(stageNumber_));
    engine::Director::instance().replaceScene(scene);
}

void GameLayer::getScreenshot(float) {
    // The first call wins; a later one changes neither the picture nor cropHeight_.
    if (isShotTaken_) return;
    isShotTaken_ = true;
    logo_->setVisible(true);
    tryButton_->setVisible(false);
    renderTexture_->renderRunningScene();
    logo_->setVisible(false);
    tryButton_->setVisible(true);

    // Finds the height for the square's centre, half a window width below the highest enemy, so
    // that its top edge meets that ball's centre. In a window 640 wide an enemy at 900 gives 580.
    // Balls already turned to Hit by a contact do not count.
    float highest = 0;
    for (const BallSpritePtr& ball : balls_)
        if (ball->type() == BallType::Enemy) highest = std::max(highest, ball->position().y);
    cropHeight_ = std::max(0.0f, highest - field::window().width / 2);
}

void GameLayer::addSS() {
    engine::SpritePtr picture = renderTexture_->makeSprite();
    const float w = float(renderTexture_->width()), h = float(renderTexture_->height());
    if (w <= 0 || h < w) return;  // no square to show
    // The picture holds the field's column a pixel a field unit from the
    // window's bottom edge up.
    float y0 = std::clamp(cropHeight_ - field::windowBottom() - w / 2, 0.0f, h - w);
    picture->setTextureRect(engine::Rect(0, y0, w, w));
    picture->setFlippedY(true);
    picture->setPosition(field::window().width / 2, field::window().height / 2);
    picture->setScale(kPictureSize / w);
    sharePanel_->removeChildByTag(kPictureTag);
    sharePanel_->addChild(picture, 10, kPictureTag);
}

void GameLayer::pushSSShareBtn(engine::MenuItem&) {
    const std::string path = screenshotPath();
    engine::TextureCache::instance().remove(path);
    // A player's stage is shared by its id, which a friend can type on FIND.
    const std::string stage = "STAGE " + (playerStage_ ? playerStage_->id : std::to_string(stageNumber_));
    std::string text = stage + "\nCLEAR!!\n\n「Pomu+」(iPhone/Android)\n" + Settings::instance().storeUrl + "\n#POMU_PLUS";
    NativeCodeLauncher::openTweetDialogWithImage(text, path, 1);
    awaitShareBonus();
    NativeCodeLauncher::sendEvent("Pomu+【シェア（他）】", "Twitter", "Twitter", 1);
}

void GameLayer::awaitShareBonus() {
    // Taken now, so a size choice within the wait (which sets the next share's
    // bonus) does not change what this share brings.
    pendingShareBonus_ = pendingShareBonus_.value_or(0) + DataSprite::getInstance()->takeShareInsentive();
    scheduleOnce(kShareBonusTimer, [this](float dt) { giveInsentiveForAndroid(dt); }, kShareBonusDelay);
}

// Both the timer and onExit come here, and the first to arrive pays. The pending amount is emptied
// as it is handed over, so a second call returns false and pays nothing.
bool GameLayer::grantShareBonus() {
    unschedule(kShareBonusTimer);
    if (!pendingShareBonus_) return false;
    DataSprite::getInstance()->giveShareInsentive(*std::exchange(pendingShareBonus_, std::nullopt));
    return true;
}

void GameLayer::giveInsentiveForAndroid(float) {
    if (grantShareBonus() && isChoiceShown()) {  // the choice on screen is built again for the new points
        removeChoice();
        gameStart(0);
    }
}

void GameLayer::onExit() {
    // A share bonus still waiting is granted as the screen goes rather than
    // lost with it (not when the whole director goes down).
    if (engine::Director::instanceIfAny()) grantShareBonus();
    ColorLayer::onExit();
}

void GameLayer::setInsentiveCount(int price) {
    DataManager& data = *DataManager::getInstance();
    engine::ValueVector cleared = data.getStageData();
    bool done = std::any_of(cleared.begin(), cleared.end(),
                            [this](const engine::Value& v) { return v.asInt() == stageNumber_; });
    int bonus = done ? price : 25;
    data.setIntData(savekeys::kShareBonus, bonus);
    shareLabel_->setString(shareText(bonus));
}
