// Before an attempt: the ball-size choice with its prices, the share offer and
// the sibling-game banner. During it: aiming with one finger, or with the
// arrow keys, and the drop; the pause key.

#include <json/value.h>

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "engine/action/Action.h"
#include "engine/base/Clock.h"
#include "engine/io/FileUtils.h"
#include "engine/platform/Application.h"
#include "engine/scene/Director.h"
#include "engine/scene/Texture.h"
#include "layout/FieldLayout.h"
#include "overlays/LocalizedLabel.h"
#include "overlays/TarviAlert.h"
#include "play/PlayDrop.h"
#include "screens/game/GameLayer.h"
#include "screens/game/ResultLayer.h"
#include "services/DataManager.h"
#include "services/DataSprite.h"
#include "services/NativeCodeLauncher.h"
#include "services/Settings.h"
#include "services/Trace.h"
#include "text/Utility.h"

namespace {

// The size step the attempt is built with and the points it costs, looked up together so the
// button shown, the charge and the attempt all follow the same tag.
struct BallChoice {
    int size;
    int price;
};
// By the size button's tag; any other tag gives size 0 for nothing.
BallChoice choiceOf(int tag) {
    // Indexed by tag, so tag 1 costs 3 points. The range test on the next line keeps other tags
    // out of the table. A trial's zero price is the callers' business, not this table's.
    static constexpr int kPrices[] = {2, 3, 4};
    return {ballSizeStep(tag), tag >= 0 && tag < 3 ? kPrices[tag] : 0};
}

constexpr float kButtonY[] = {195, 14, -167};
constexpr engine::Color4 kGrey{127, 127, 127, 255};
constexpr int kShareBonus = 100;
constexpr int kShareOfferPoints = 3;
// Three hours and one second: with the >= test below, the offer returns only when more than three
// full hours have passed.
constexpr int64_t kShareOfferWait = 10801;  // seconds since the last big share bonus
constexpr int kNoShareOffer = 1 << 30;       // points a trial's choice is built for: every size, no offer

}  // namespace

// The layer is scaled about the window's centre, so dividing by s alone would be off by the part
// that scaling takes from each side. With w = 640 and s = 0.8 that part is (800 − 640) / 2 = 80:
// window x 64 gives field x 0, and 320 stays 320.
float GameLayer::fieldX(engine::Vec2 windowPoint) {
    float s = field::scale(), w = field::window().width;
    return windowPoint.x / s - (w / s - w) / 2;
}

// Undoes fieldX step by step, the shift before the scale: with w = 640 and s = 0.8, field x 0
// becomes (0 + 80) × 0.8 = 64.
float GameLayer::windowX(float x) {
    float s = field::scale(), w = field::window().width;
    return (x + (w / s - w) / 2) * s;
}

// Only prepares the choice: the state stays as it is until selectedBallSize sets it running. Title
// and frame are added afresh on each call, so removeChoice must have emptied the select layer
// since the last one.
void GameLayer::gameStart(float) {
    if (resultLayer_) resultLayer_->setVisible(false);
    sharePanel_->setVisible(false);
    tryButton_->setVisible(false);
    stopButton_->setVisible(false);
    stopButton_->setEnabled(false);

    const engine::Size w = field::window();
    auto title = LocalizedLabel::create("SELECT_BALL", 33);
    title->setPosition(w.width / 2, w.height / 2 + 360);
    selectLayer_->addChild(title);
    auto frame = engine::Sprite::create("plus/select/flame.png");
    frame->setPosition(w.width / 2, w.height / 2 + 20);
    selectLayer_->addChild(frame);

    buildChoice(trial_ ? kNoShareOffer : DataManager::getInstance()->getIntData(savekeys::kPoint));
}

// A size is enabled when the points cover its price: with 3 points the first two buttons work and
// the third, at 4, is grey. On a trial each price is 0 and the labels read "0pt".
void GameLayer::buildChoice(int points) {
    auto menu = engine::Menu::create();
    for (int tag = 0; tag < 3; ++tag) {
        int price = trial_ ? 0 : choiceOf(tag).price;
        bool affordable = points >= price;
        char normal[40], off[40], priceText[16];
        std::snprintf(normal, sizeof normal, "plus/select/btn_%d.png", tag + 1);
        std::snprintf(off, sizeof off, "plus/select/btn_%d_off.png", tag + 1);
        std::snprintf(priceText, sizeof priceText, "%dpt", price);
        auto item = engine::MenuItem::create(engine::Sprite::create(normal), nullptr,
                                             engine::Sprite::create(off, engine::Rect(0, 0, 400, 100)),
                                             [this](engine::MenuItem& sender) { selectedBallSize(sender); });
        // The tag is all that selectedBallSize gets to know of the choice; it looks up size and
        // price from it again.
        item->setTag(tag);
        item->setPosition(0, kButtonY[tag]);
        item->setEnabled(affordable);
        engine::Size box = item->contentSize();
        // Caption and price are children of the button, so their places are measured from the
        // button's own corner and they move with it.
        auto caption = LocalizedLabel::create("NEED_POINT", 28);
        caption->setPosition(box.width / 2, box.height / 2);
        auto priceLabel = LocalizedLabel::createWithString(priceText, 32);
        priceLabel->setPosition(box.width / 2 + 140, box.height / 2);
        for (engine::Label* label : {static_cast<engine::Label*>(caption.get()), static_cast<engine::Label*>(priceLabel.get())})
            label->setTextColor(affordable ? field::kTextGreen : kGrey);
        item->addChild(caption);
        item->addChild(priceLabel);
        menu->addItem(item);
        // Filling these slots is what makes isChoiceShown true.
        sizeButtons_[tag] = item;
    }

    backButton_ = engine::MenuItem::create("plus/select/btn_back.png", "",
                                           [this](engine::MenuItem& sender) { pushBackBtn(sender); });
    backButton_->setPosition(field::kCornerButton);
    menu->addItem(backButton_);

    // Comes after the back button is made, because this call may move that button and may add the
    // share button to the same menu.
    offerShareOrBanner(points, menu);
    selectLayer_->addChild(menu, 10);
}

// Three outcomes. With 3 points or fewer and the wait over, the share offer appears and the layer
// stays at its place. With 3 or fewer and the wait still running, the banner appears instead. With
// 4 or more there is neither, and the choice just sits lower.
void GameLayer::offerShareOrBanner(int points, const engine::MenuPtr& menu) {
    const engine::Size w = field::window();
    // Forgets the button of an earlier choice, so the accessor gives nullptr when no offer is made
    // this time.
    shareOfferButton_.reset();
    int64_t sinceShare = engine::currentClock().wallSecondsWhole() -
                         DataManager::getInstance()->getInt64Data(savekeys::kShareTime);
    if (points <= kShareOfferPoints && sinceShare >= kShareOfferWait) {
        selectLayer_->setPosition(0, 0);
        auto text = LocalizedLabel::createWithString(Utility::getLocalizedString("SHARE_SELECT_1") +
                                                         std::to_string(kShareBonus) +
                                                         Utility::getLocalizedString("SHARE_SELECT_2"),
                                                     32);
        text->setPosition(w.width / 2, w.height / 2 - 350);
        selectLayer_->addChild(text);
        shareOfferButton_ = engine::MenuItem::create("plus/select/btn_get_on.png", "plus/select/btn_get_off.png",
                                                     [this](engine::MenuItem& sender) { pushTwBtn(sender); });
        shareOfferButton_->setPosition(0, -430);
        menu->addItem(shareOfferButton_);
        return;
    }
    // The choice sits 100 units lower; the back button keeps its place on screen.
    selectLayer_->setPosition(0, -100);
    backButton_->setPosition(field::kCornerButton + engine::Vec2(0, 100));
    if (points > kShareOfferPoints) return;

    const char* picture = engine::currentLanguage() == engine::Language::Japanese ? "plus/game_ad_jp.png"
                                                                                   : "plus/game_ad_us.png";
    auto banner = engine::MenuItem::create(picture, "", [this](engine::MenuItem& sender) { pushAd(sender); });
    banner->setPosition(0, -37);
    engine::Size box = banner->contentSize();
    auto close = engine::MenuItem::create("plus/select/btn_close.png", "",
                                          [this](engine::MenuItem& sender) { closeAd(sender); });
    // Measured from the banner's top left corner: for a picture of 600 × 200 this gives x = −300 +
    // 14 = −286 and y = −37 + 100 − 37 = 26.
    close->setPosition(-box.width / 2 + 14, -37 + box.height / 2 - 37);
    removeChildByTag(kBannerTag);  // one banner, however often the choice is shown
    // The banner hangs on the game layer, not on the select layer, so the 100-unit shift does not
    // move it and emptying the select layer does not remove it.
    addChild(engine::Menu::create({banner, close}), 999999, kBannerTag);
}

// One slot can speak for all three, since buildChoice fills them and removeChoice clears them
// together.
bool GameLayer::isChoiceShown() const { return sizeButtons_[0] != nullptr; }

void GameLayer::removeChoice() {
    selectLayer_->removeAllChildren();
    for (engine::MenuItemPtr& button : sizeButtons_) button.reset();
    backButton_.reset();
    shareOfferButton_.reset();
    removeChildByTag(kBannerTag);  // the banner belongs to the choice: over the field it would take the drop
}

// Charges and reports the attempt first, then clears the old screen, and builds the new attempt
// last. The sender is read only before removeChoice, which takes its button off the screen.
void GameLayer::selectedBallSize(engine::MenuItem& sender) {
    const BallChoice choice = choiceOf(sender.tag());
    // No check of the balance here: buildChoice has already disabled the sizes that the points do
    // not cover.
    if (!trial_) DataSprite::getInstance()->changePointData(-choice.price);
    // The zero point for the drop time that dropAt works out. The two zeros in lastDrop_ hold its
    // place until then.
    choiceFrame_ = engine::Director::instance().frameCount();
    lastDrop_ = TrialDrop{sender.tag(), 0, 0};

    Json::Value event;
    event["event"] = "attempt";
    event["stage"] = stageNumber_;
    event["size"] = sender.tag();
    event["price"] = trial_ ? 0 : choice.price;
    trace::emit(event);
    if (playerStage_ && playerStage_->onAttemptStart) playerStage_->onAttemptStart();

    tryButton_->setVisible(true);
    setTryBarEnabled(false);
    stopButton_->setVisible(true);
    stopButton_->setEnabled(true);
    removeChoice();

    schedule("updateGame", [this](float dt) { updateGame(dt); });
    state_ = kStateRunning;
    hasDropped_ = false;
    isShotTaken_ = false;

    sharePanel_->setVisible(false);
    sharePanel_->removeChildByTag(kPictureTag);
    renderTexture_.reset();
    // The picture has the same file name in each attempt, so a cached texture from the last one
    // must not stand in for the new picture.
    engine::TextureCache::instance().remove(engine::FileUtils::instance().writablePath() + "screenshot.png");
    // The field's column of the window, a pixel a field unit: on a window
    // wider than 9:16 the strips beside the field are left out.
    const engine::Rect column = field::fieldColumn();
    // Rounded, not cut off, so a division that lands just under a whole number loses no row: a
    // column 908.8 high at scale 0.8 gives 1136.
    renderTexture_ = engine::RenderTexture::create(int(field::kWidth), int(std::lround(column.size.height / field::scale())), column);

    chosenSize_ = choice.size;
    // Order matters: setEnemy starts the attempt with chosenSize_, and the held ball's sprite
    // below needs that attempt to exist.
    setEnemy();
    // Kept apart from balls_ until dropAt adds it there.
    heldBall_ = BallSprite::create();
    heldBall_->initWithBall(attempt_->heldBall(), layerPoint(attempt_->heldBall().position));
    fieldLayer_->addChild(heldBall_, 20);

    if (!trial_) setInsentiveCount(choice.price);  // a trial writes no save data
}

// The state test is needed beside attempt_, which still holds the last attempt after it has ended.
// The tutorial takes touches before the attempt counts as started.
bool GameLayer::acceptsTouches() const {
    return state_ == kStateRunning && !TarviAlert::isVisibleAlert() && attempt_ &&
           (attempt_->started() || isGameTutorial());
}

// Takes the touch even when there is no ball to aim. Stopping the actions and restoring full
// opacity ends a fade left by an earlier drop, which would otherwise go on hiding the line under
// the finger.
bool GameLayer::onTouchBegan(engine::Touch& touch) {
    if (!acceptsTouches()) return false;
    if (ballInHand() && !pauseMenu_->isVisible()) {
        aimLine_->stopAllActions();
        aimLine_->setVisible(true);
        aimLine_->setOpacity(255);
        aimLine_->setPosition(fieldX(touch.location), field::window().height / 2);
    }
    return true;
}

void GameLayer::onTouchMoved(engine::Touch& touch) {
    if (TarviAlert::isVisibleAlert()) return;
    if (ballInHand() && !pauseMenu_->isVisible()) aimLine_->setPosition(fieldX(touch.location), field::window().height / 2);
}

void GameLayer::onTouchEnded(engine::Touch& touch) {
    if (TarviAlert::isVisibleAlert()) return;
    // Asked again on lifting, because the attempt may have ended or been paused since the finger
    // went down.
    if (!acceptsTouches() || pauseMenu_->isVisible()) return;
    dropAt(fieldX(touch.location));
}

void GameLayer::dropAt(float x) {
    // The attempt decides whether a drop counts. When it refuses, nothing is recorded, traced or
    // faded, so a further lift of the finger has no effect.
    if (!attempt_->drop(x)) return;
    using namespace engine::actions;
    aimLine_->runAction(sequence({delay(0.5f), fadeOut(1.0f)}));
    // balls_ follows the order of the attempt's balls, so the sprite joins at the end, before
    // placeBalls puts each one in its place.
    balls_.push_back(heldBall_);
    placeBalls();
    aimLine_->setPosition(x, field::window().height / 2);
    lastDrop_.x = x;
    // Counted in frames at 60 a second, not by the clock: a choice at frame 600 and a drop at
    // frame 690 give 1.5.
    lastDrop_.at = double(engine::Director::instance().frameCount() - choiceFrame_) / 60;

    Json::Value event;
    event["event"] = "drop";
    event["stage"] = stageNumber_;
    event["x"] = x;
    trace::emit(event);

    if (!hasDropped_) {
        hasDropped_ = true;
        scheduleOnce("getScreenshot", [this](float dt) { getScreenshot(dt); }, 0.5f);
    }
}

bool GameLayer::canAimWithKeys() const { return acceptsTouches() && ballInHand() && !isPaused(); }

float GameLayer::keyAimX() {
    // The first key of an attempt shows the aim line in the middle of the
    // field; after a touch the keys go on from where the finger left it.
    if (!aimLine_->isVisible() || aimLine_->opacity() < 255 || aimLine_->runningActionCount() > 0) {
        aimLine_->stopAllActions();
        aimLine_->setVisible(true);
        aimLine_->setOpacity(255);
        aimLine_->setPosition(field::kWidth / 2, field::window().height / 2);
    }
    return aimLine_->position().x;
}

void GameLayer::onKeyPressed(engine::KeyCode key) {
    if (TarviAlert::isVisibleAlert()) return;
    switch (key) {
        case engine::KeyCode::Left:
        case engine::KeyCode::Right:
            (key == engine::KeyCode::Left ? leftHeld_ : rightHeld_) = true;
            // Called for its effect of showing the line; the returned x is not used here.
            if (canAimWithKeys()) keyAimX();
            // Scheduled even when aiming is not possible yet: moveKeyAim asks each frame, so an
            // arrow held early starts to move the line as soon as it may. Both arrows share this
            // one callback.
            schedule("keyAim", [this](float dt) { moveKeyAim(dt); });
            break;
        case engine::KeyCode::Enter:
        case engine::KeyCode::Space:
            // With no line on screen, keyAimX shows it first, so Enter as the very first key drops
            // in the middle, at x 320.
            if (canAimWithKeys()) dropAt(keyAimX());
            break;
        case engine::KeyCode::Pause:  // a gamepad's Start
        case engine::KeyCode::LetterP:
            if (isPaused()) {
                // Presses the button itself, so the key takes the same path as a click on it.
                if (auto* resume = dynamic_cast<engine::MenuItem*>(pauseMenu_->childByTag(kResumeTag).get()))
                    resume->activate();
            } else if (!isGameTutorial() && stopButton_->isVisible() && stopButton_->isEnabled()) {
                stopButton_->activate();
            }
            break;
        default: break;
    }
}

// Unlike onKeyPressed, this does not stop for an alert; otherwise an arrow let go under one would
// count as held afterwards.
void GameLayer::onKeyReleased(engine::KeyCode key) {
    if (key != engine::KeyCode::Left && key != engine::KeyCode::Right) return;
    (key == engine::KeyCode::Left ? leftHeld_ : rightHeld_) = false;
    if (!leftHeld_ && !rightHeld_) unschedule("keyAim");
}

void GameLayer::moveKeyAim(float dt) {
    // With both arrows held this is 1 − 1 = 0 and the line stands still.
    const int direction = int(rightHeld_) - int(leftHeld_);
    if (direction == 0 || !canAimWithKeys()) return;
    // At 60 frames a second a step is 420 / 60 = 7 units; from 638 to the right that makes 645,
    // held back to 640.
    const float x = std::clamp(keyAimX() + direction * kKeyAimSpeed * dt, 0.0f, field::kWidth);
    aimLine_->setPosition(x, field::window().height / 2);
}

// The order of the cases is the rule: a pause goes before a result, and a result before the
// choice.
std::vector<engine::FocusTarget> GameLayer::focusTargets() {
    std::vector<engine::FocusTarget> targets;
    auto add = [&targets](engine::Node* root) {
        // The banner may be absent, closed or never shown, and then adds no targets.
        if (!root) return;
        std::vector<engine::FocusTarget> more = engine::menuTargets(*root);
        targets.insert(targets.end(), more.begin(), more.end());
    };
    if (isPaused()) {
        add(pauseMenu_.get());
        add(tryButton_->parent());
        // The focus starts on Resume, so Enter right after the pause goes on
        // playing rather than leaving the attempt.
        const engine::Node* resume = pauseMenu_->childByTag(kResumeTag).get();
        // Moves Resume to the front and keeps the others in their order: home, resume, try becomes
        // resume, home, try.
        std::stable_partition(targets.begin(), targets.end(),
                              [resume](const engine::FocusTarget& t) { return t.node == resume; });
    } else if (resultLayer_->isVisible()) {
        add(resultLayer_.get());
        add(sharePanel_.get());
    } else if (isChoiceShown()) {
        add(selectLayer_.get());
        add(childByTag(kBannerTag).get());
    }
    // During an attempt the arrows aim: no button takes the focus.
    return targets;
}

void GameLayer::pushBackBtn(engine::MenuItem&) { moveToMenu(); }

void GameLayer::pushTwBtn(engine::MenuItem&) {
    // Stored before awaitShareBonus, which starts the wait for the bonus of this share.
    DataManager::getInstance()->setIntData(savekeys::kShareBonus, kShareBonus);
    std::string text = "I'm playing 「Pomu+」\nDo you play?\n\n" + Settings::instance().storeUrl + "\n#POMU_PLUS";
    NativeCodeLauncher::openTweetDialogWithImage(text, engine::FileUtils::instance().writablePath() + "screenshot.png", 1);
    awaitShareBonus();
}

void GameLayer::pushAd(engine::MenuItem&) {
    const Settings& settings = Settings::instance();
    bool installed = NativeCodeLauncher::getUrlSchemeEnabled(settings.siblingPackage) != 0;
    NativeCodeLauncher::openBrowser(installed ? settings.siblingScheme : settings.siblingStoreUrl);
    // Ends the game only where the host says that opening a link leaves it; elsewhere the choice
    // stays on screen.
    if (NativeCodeLauncher::host().linksLeaveTheGame()) engine::Director::instance().end();
}

void GameLayer::closeAd(engine::MenuItem&) { removeChildByTag(kBannerTag); }
