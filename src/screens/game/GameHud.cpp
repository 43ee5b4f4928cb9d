// The game screen around the field: its elements in their order, the walls
// and listeners, pause and resume, the try bar and the ways home.

#include <string>

#include "engine/event/Events.h"
#include "engine/scene/Director.h"
#include "layout/FieldLayout.h"
#include "layout/FieldPhysics.h"
#include "navigation/Navigation.h"
#include "overlays/ButtonFocus.h"
#include "overlays/LocalizedLabel.h"
#include "overlays/TarviAlert.h"
#include "screens/game/GameLayer.h"
#include "screens/game/ResultLayer.h"
#include "services/DataSprite.h"
#include "services/SoundManager.h"

namespace {

// The tag by which placePauseDim and endPause find the dim that pushStopBtn added.
constexpr int kDimTag = 546910;
constexpr const char* kTryOn = "game/btn_try.png";
constexpr const char* kTryOff = "game/btn_try_off.png";
constexpr engine::Rect kTryFrame{0, 0, 640, 60};
constexpr float kStopOffScreen = 1000;

}  // namespace

// Builds the whole screen, and the order matters: the field layer comes first because the label,
// line, walls and menus are added to it, and gameStart comes last, when the buttons, labels and
// listeners all exist.
void GameLayer::topView() {
    const engine::Size w = field::window();
    const float top = field::top();

    fieldLayer_ = engine::ColorLayer::create(engine::Color4{0, 0, 0, 255}, w.width, w.height);
    addChild(fieldLayer_, 2);
    countdownLayer_ = engine::Layer::create();
    addChild(countdownLayer_, 3);
    sharePanel_ = engine::Layer::create();
    sharePanel_->setPosition(0, 110);
    sharePanel_->setVisible(false);
    addChild(sharePanel_, 99999);
    selectLayer_ = engine::Layer::create();
    addChild(selectLayer_, 100);

    resultLayer_ = ResultLayer::create();
    resultLayer_->initWithType(stageNumber_, ResultActions{[this] { toHome(); }, [this] { retry(); }, [this] { next(); }});
    resultLayer_->setVisible(false);
    addChild(resultLayer_, 10001);

    logo_ = engine::Sprite::create("top/logo2.png");
    // Makes the logo 150 units high whatever its picture's size: one 300 high gets scale 0.5. An
    // empty picture has height 0 and is left alone, as it would divide by zero.
    if (logo_->contentSize().height > 0) logo_->setScale(150 / logo_->contentSize().height);
    logo_->setAnchorPoint(engine::Vec2(1, 0));
    logo_->setPosition(w.width - 20, field::windowBottom() + 20);  // the picture's lower right corner
    logo_->setVisible(false);
    addChild(logo_, 999999);
    buildSharePanel();
    messageLabel_ = LocalizedLabel::createWithString("", 34);
    messageLabel_->setDimensions(1100, 0);
    messageLabel_->setAlignment(engine::TextAlign::Left);
    messageLabel_->setTextColor(field::kTextGreen);
    messageLabel_->setPosition(w.width / 2 + 5, w.height * 3 / 5);
    addChild(messageLabel_, 1000);  // in front of the field, like the tutorial's heading

    // A trial shows its own title, or "TRIAL" without one. A player's stage shows its id, since
    // its stageNumber_ is only that of the additional stage it is played as.
    const std::string title =
        trial_ ? (trial_->title.empty() ? "TRIAL" : trial_->title) : playerStage_ ? playerStage_->id : "STAGE " + std::to_string(stageNumber_);
    stageLabel_ = engine::Label::createWithFont(title, LocalizedLabel::kAppFont, 37.5f);
    stageLabel_->setAnchorPoint(engine::Vec2(0, 0.5f));
    stageLabel_->setPosition(35, top - 130);
    fieldLayer_->addChild(stageLabel_, 1000);
    aimLine_ = engine::Sprite::create("game/game_line.png");
    aimLine_->setPosition(0, w.height / 2);
    aimLine_->setVisible(false);
    fieldLayer_->addChild(aimLine_, 25);

    // One handler serves the try bar, home and resume; pushRetire tells them apart by tag, so the
    // tags set below must match its cases.
    auto retire = [this](engine::MenuItem& item) { pushRetire(item); };
    tryButton_ = engine::MenuItem::create(engine::Sprite::create(kTryOff, kTryFrame), nullptr,
                                          engine::Sprite::create(kTryOff, kTryFrame), retire);
    tryButton_->setTag(0);
    tryButton_->setPosition(0, -568 + kTryFrame.size.height / 2);
    setTryBarEnabled(false);
    // Below stage 3 the bar is hidden but still built, so setTryBarEnabled can use tryButton_
    // without a check.
    if (stageNumber_ < 3) tryButton_->setVisible(false);
    fieldLayer_->addChild(engine::Menu::create({tryButton_}), 10000);

    auto home = engine::MenuItem::create("common/btn_home.png", "", retire);
    home->setTag(1);
    home->setPosition(-100, 0);
    auto resume = engine::MenuItem::create("game/btn_play.png", "", retire);
    resume->setTag(kResumeTag);
    resume->setPosition(100, 0);
    pauseMenu_ = engine::Menu::create({home, resume});
    // The menu's visibility is also the paused flag that isPaused reads, so it must start hidden.
    pauseMenu_->setVisible(false);
    pauseMenu_->setEnabled(false);
    fieldLayer_->addChild(pauseMenu_, 10000);

    state_ = kStateSetUp;
    setContent();

    stopButton_ = engine::MenuItem::create("game/btn_stop.png", "",
                                           [this](engine::MenuItem& item) { pushStopBtn(item); });
    // Parked 1000 units to the right of its corner until setStopBtn brings it in; in the tutorial
    // that call is not made here.
    stopButton_->setPosition(field::kCornerButton + engine::Vec2(kStopOffScreen, 0));
    fieldLayer_->addChild(engine::Menu::create({stopButton_}), 2000);
    if (!isGameTutorial()) setStopBtn();

    auto gauge = DataSprite::getInstance();
    gauge->init();
    addChild(gauge, 999999);

    gameStart(0);
}

void GameLayer::setContent() {
    const engine::Size w = field::window();
    for (float x : field::kWallCentres) {
        // The walls' pictures; their bodies are the attempt's.
        auto wall = engine::Sprite::create("game/wall.png");
        wall->setPosition(x, w.height / 2);
        fieldLayer_->addChild(wall, 500);
    }

    engine::TouchListener touch;
    touch.onBegan = [this](engine::Touch& t) { return onTouchBegan(t); };
    touch.onMoved = [this](engine::Touch& t) { onTouchMoved(t); };
    touch.onEnded = [this](engine::Touch& t) { onTouchEnded(t); };
    engine::Director::instance().eventDispatcher().addTouchListener(std::move(touch), *this);
    engine::KeyListener keys;
    keys.onPressed = [this](engine::KeyCode key) { onKeyPressed(key); };
    keys.onReleased = [this](engine::KeyCode key) { onKeyReleased(key); };
    engine::Director::instance().eventDispatcher().addKeyListener(std::move(keys), *this);

    // The targets are given as a callback, not a list: the stop button is created only after
    // setContent returns.
    buttonFocus_ = ButtonFocus::create([this] { return focusTargets(); });
    addChild(buttonFocus_, ButtonFocus::kZOrder);
}

void GameLayer::setStopBtn() { stopButton_->setPosition(field::kCornerButton); }

// Swaps the normal and the disabled picture together, so the bar has the same look whichever of
// them the item draws.
void GameLayer::setTryBarEnabled(bool enabled) {
    const char* look = enabled ? kTryOn : kTryOff;
    tryButton_->setNormalImage(look, kTryFrame);
    tryButton_->setDisabledImage(engine::Sprite::create(look, kTryFrame));
    tryButton_->setEnabled(enabled);
}

void GameLayer::pushStopBtn(engine::MenuItem&) {
    // Only a running game can be paused, and only once: a second press would add another dim under
    // the same tag.
    if (state_ != kStateRunning || pauseMenu_->isVisible()) return;
    // At 9999 the dim covers the stop button's menu (2000) but stays under the pause menu (10000).
    fieldLayer_->addChild(engine::ColorLayer::create(engine::Color4{0, 0, 0, 200}), 9999, kDimTag);
    placePauseDim();
    pauseMenu_->setVisible(true);
    pauseMenu_->setEnabled(true);
    if (attempt_) attempt_->pause();
    countdownLayer_->setFrozen(true);  // the countdown's digits wait with the balls
}

// Sizes the dim to the window's width as measured in the scaled field, centred on the window. With
// a window 1000 wide and scale 0.8 it is 1250 wide at x = -125, 125 past each side. Does nothing
// when no dim is up.
void GameLayer::placePauseDim() {
    const engine::NodePtr dim = fieldLayer_->childByTag(kDimTag);
    if (!dim) return;
    const engine::Size w = field::window();
    const float s = field::scale();
    dim->setContentSize({w.width / s, field::kHeight});
    dim->setPosition((w.width - w.width / s) / 2, field::bottom());
}

// The null check covers the time before topView has built the menu, such as while an additional
// stage is still downloading.
bool GameLayer::isPaused() const { return pauseMenu_ && pauseMenu_->isVisible(); }

void GameLayer::pauseUnderAlert() {
    // Takes the same path as a press of the stop button, so the pause menu is up too and endPause
    // undoes it. The button is passed only to fill the parameter, which pushStopBtn ignores.
    if (state_ == kStateRunning && !isPaused() && TarviAlert::isVisibleAlert()) pushStopBtn(*stopButton_);
}

// Undoes each step of pushStopBtn. The check keeps resume from reaching an attempt that was not
// paused.
void GameLayer::endPause() {
    if (!isPaused()) return;
    if (attempt_) attempt_->resume();
    countdownLayer_->setFrozen(false);
    fieldLayer_->removeChildByTag(kDimTag);
    pauseMenu_->setVisible(false);
    pauseMenu_->setEnabled(false);
}

void GameLayer::pushRetire(engine::MenuItem& sender) {
    switch (sender.tag()) {
        case 0:  // the try bar: restart the stage with a new, paid choice
            if (attempt_) attempt_->useTryBar();
            cleanObject();
            // Leaves the running state for the second before gameStart, so the stop button and
            // pauseUnderAlert do nothing in between.
            state_ = kStateEnded;
            scheduleOnce("gameStart", [this](float dt) { gameStart(dt); }, 1.0f);
            break;
        case 1:  // home
            cleanObject();
            isCleared_ = false;
            toHome();
            break;
        case kResumeTag: endPause(); break;
        default: break;
    }
    setTryBarEnabled(false);
}

void GameLayer::toHome() {
    // Drops what is still scheduled, such as the try bar's delayed gameStart, so that no new game
    // begins while the screen is being left.
    unscheduleAll();
    moveToMenu();
}

void GameLayer::moveToMenu() {
    // A trial returns through its own callback and skips the menu and its music.
    if (trial_) {
        trial_->onLeave();
        return;
    }
    SoundManager::getInstance()->playBgm("sound/menu_bgm_loop.mp3");
    Navigation::toMenu();
}
