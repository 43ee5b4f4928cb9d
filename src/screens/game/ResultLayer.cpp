/*
 * Shows the outcome of an attempt over the game field and turns its buttons, taps and the back key
 * into the callbacks handed over by the game screen. initWithType has to run first, as it creates
 * the labels, buttons and content layer the other methods work on. finishedGame then dresses the
 * overlay for a clear or a loss, and startClearAnimation uses the stage number stored there to
 * place the burst. The main button is one object for both outcomes: its tag decides what
 * pushResultBtn does with a press.
 */
#include "screens/game/ResultLayer.h"

#include <cstdio>

#include "engine/action/Action.h"
#include "engine/scene/Director.h"
#include "engine/scene/Sprite.h"
#include "layout/FieldLayout.h"
#include "overlays/LocalizedLabel.h"
#include "overlays/TarviAlert.h"
#include "services/Motion.h"

namespace {

// Picture areas: the round one serves retry and the next button of stages 1 to 4, the wide one the
// next button of later stages, the last every picture of the burst.
constexpr engine::Rect kRoundFrame{0, 0, 240, 240};
constexpr engine::Rect kWideFrame{0, 0, 440, 100};
constexpr engine::Rect kClearFrame{0, 0, 500, 160};

}  // namespace

std::shared_ptr<ResultLayer> ResultLayer::create() { return std::make_shared<ResultLayer>(); }

ResultLayer::ResultLayer() = default;

void ResultLayer::initWithType(int stageNumber, ResultActions actions) {
    actions_ = std::move(actions);
    const engine::Size w = field::window();
    // The layer itself is fully transparent; the black band added to it covers only the height of
    // the field.
    initWithColor(engine::Color4{0, 0, 0, 0}, w.width, w.height);
    auto background = engine::ColorLayer::create(engine::Color4{0, 0, 0, 255}, w.width, field::kHeight);
    background->setPosition(0, field::bottom());
    addChild(background);
    contentLayer_ = engine::Layer::create();
    addChild(contentLayer_, 5);

    stageNumber_ = stageNumber;
    noNext_ = false;
    isCleared_ = false;

    gameOverLabel_ = engine::Label::createWithFont("GAME OVER", LocalizedLabel::kAppFont, 100);
    gameOverLabel_->setTextColor(engine::Color4{167, 167, 167, 180});  // 4.5 : 1 on black at least
    gameOverLabel_->setPosition(w.width / 2, w.height / 2 + 200);
    addChild(gameOverLabel_, 100);
    noteLabel_ = LocalizedLabel::createWithString("", 30);
    noteLabel_->setTextColor(field::kTextGreen);
    noteLabel_->setDimensions(1160, 0);
    noteLabel_->setAlignment(engine::TextAlign::Center);
    noteLabel_->setPosition(w.width / 2, w.height / 2 - 300);  // below the share button and retry
    noteLabel_->setVisible(false);
    addChild(noteLabel_, 100);

    auto& dispatcher = engine::Director::instance().eventDispatcher();
    engine::KeyListener keys;
    keys.onReleased = [this](engine::KeyCode key) { onKeyReleased(key); };
    dispatcher.addKeyListener(std::move(keys), *this);
    engine::TouchListener touches;
    // Accepting the touch here is what brings its end to onTouchEnded; as the listener does not
    // swallow, other listeners can still receive the same touch.
    touches.onBegan = [](engine::Touch&) { return true; };
    touches.onEnded = [this](engine::Touch& touch) { onTouchEnded(touch); };
    touches.swallow = false;
    dispatcher.addTouchListener(std::move(touches), *this);

    setBtn();
}

// Both buttons share one handler and are told apart by tag. The main button gets no position here,
// as finishedGame sets one for either outcome.
void ResultLayer::setBtn() {
    auto press = [this](engine::MenuItem& item) { pushResultBtn(item); };
    mainButton_ = engine::MenuItem::create("result/btn_next.png", "", press);
    mainButton_->setTag(kNextTag);
    homeButton_ = engine::MenuItem::create("plus/select/btn_back.png", "", press);
    homeButton_->setTag(kHomeTag);
    homeButton_->setPosition(field::kCornerButton);
    addChild(engine::Menu::create({mainButton_, homeButton_}), 10);
}

// The same button is reused from attempt to attempt, so each branch sets its picture, tag, place,
// visibility and enabled state anew. Clearing stage 12 with no next stage allowed puts the wide
// picture at -355, hides and disables the button and sets noNext_, which makes a tap act as home.
void ResultLayer::finishedGame(bool cleared, bool nextAllowed, int stageNumber) {
    stageNumber_ = stageNumber;
    isCleared_ = cleared;
    if (cleared) {
        bool early = stageNumber < 5;
        const char* image = early ? "result/btn_next.png" : "result/btn_next2.png";
        engine::Rect frame = early ? kRoundFrame : kWideFrame;
        mainButton_->setNormalImage(image, frame);
        mainButton_->setSelectedImage(image, frame);
        mainButton_->setTag(kNextTag);
        gameOverLabel_->setVisible(false);
        mainButton_->setPosition(0, early ? -170 : -355);
        mainButton_->setVisible(nextAllowed);
        mainButton_->setEnabled(nextAllowed);
        noNext_ = !nextAllowed;
        return;
    }
    mainButton_->setNormalImage("result/btn_retry.png", kRoundFrame);
    mainButton_->setSelectedImage("result/btn_retry.png", kRoundFrame);
    mainButton_->setTag(kRetryTag);
    mainButton_->setVisible(true);
    mainButton_->setEnabled(true);
    mainButton_->setPosition(0, -130);
    noNext_ = false;
    const engine::Size w = field::window();
    gameOverLabel_->setVisible(true);
    gameOverLabel_->setPosition(w.width / 2, w.height / 2 + 190);
}

void ResultLayer::setNote(const std::string& text) {
    noteLabel_->setString(text);
    noteLabel_->setVisible(!text.empty());
}

// Stages above 4 play the burst 150 units higher, at 350 instead of 200 above the centre. Five
// pictures of 0.06 s take 0.3 s, the same time the glow waits before it fades in behind them.
void ResultLayer::startClearAnimation() {
    const engine::Size w = field::window();
    const float offset = stageNumber_ > 4 ? 150 : 0;
    const engine::Vec2 place(w.width / 2, w.height / 2 + 200 + offset);

    std::vector<engine::SpriteFrame> frames;
    for (int i = 1; i <= 5; ++i) {
        char path[24];
        std::snprintf(path, sizeof path, "result/%d.png", i);
        frames.push_back(engine::SpriteFrame::fromFile(path, kClearFrame));
    }
    using namespace engine::actions;
    auto burst = engine::Sprite::create("result/1.png");
    burst->setPosition(place);
    contentLayer_->addChild(burst, 5);
    // With less motion no burst of frames: its last picture at once.
    if (Motion::reduced()) burst->setFrame(frames.back());
    else burst->runAction(animate(std::move(frames), 0.06f, false));

    auto glow = engine::Sprite::create("result/6.png");
    glow->setPosition(place);
    glow->setOpacity(0);
    contentLayer_->addChild(glow, 4);
    glow->runAction(sequence({delay(0.3f), fadeIn(Motion::glow(0.5f))}));
}

void ResultLayer::pushResultBtn(engine::MenuItem& sender) {
    if (!isVisible()) return;
    switch (sender.tag()) {
        case kHomeTag:
            if (actions_.home) actions_.home();
            break;
        case kRetryTag:
            if (actions_.retry) actions_.retry();
            // Takes the old burst and glow away, as startClearAnimation only adds pictures and
            // would stack new ones on them.
            contentLayer_->removeAllChildren();
            break;
        case kNextTag:
            if (actions_.next) actions_.next();
            contentLayer_->removeAllChildren();
            break;
        default: break;
    }
}

// Visibility is not asked, so the key also works while the result is hidden. An alert on screen
// comes first. leaving_ is set before the callback and not reset in this class, so a second
// release cannot call home twice.
void ResultLayer::onKeyReleased(engine::KeyCode key) {
    if (TarviAlert::isVisibleAlert() || key != engine::KeyCode::Back || leaving_) return;
    if (actions_.home) {
        leaving_ = true;
        actions_.home();
    }
}

void ResultLayer::onTouchEnded(engine::Touch&) {
    if (TarviAlert::isVisibleAlert()) return;
    // Passing the home button takes the tap through the same tag switch as a real press.
    if (isVisible() && isCleared_ && noNext_ && homeButton_) pushResultBtn(*homeButton_);
}
