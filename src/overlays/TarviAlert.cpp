/*
 * Runs one reusable dialog per thread through a cycle: showAlert() attaches it to a host,
 * setTitle() and setText() fill it and choose the buttons, setCallback() names the handler, and a
 * press reports its tag and detaches the dialog. The nodes are built once, so each setText() form
 * sets visibility, positions and scales afresh through placeButtons(). Having a parent is what
 * counts as being shown: showAlert(), layOut() and isVisibleAlert() go by it.
 */
#include "overlays/TarviAlert.h"

#include "engine/scene/Director.h"
#include "layout/FieldLayout.h"
#include "overlays/ButtonFocus.h"
#include "overlays/OverlayLayout.h"
#include "overlays/TarviLoading.h"
#include "services/Trace.h"

using engine::MenuItem;

namespace {

// A button of one image with its caption centred on it.
engine::MenuItemPtr makeButton(const std::string& image, int tag, const LocalizedLabelPtr& caption,
                               engine::MenuCallback onPress) {
    engine::MenuItemPtr button = MenuItem::create(image, image, std::move(onPress));
    button->setTag(tag);
    const engine::Size size = button->contentSize();
    caption->setPosition(size.width / 2, size.height / 2);
    button->addChild(caption);
    return button;
}

}  // namespace

TarviAlert::TarviAlert() = default;

std::shared_ptr<TarviAlert> TarviAlert::getInstance() {
    // The thread's own reference keeps the alert alive after it leaves a host, ready for the next
    // showAlert().
    thread_local std::shared_ptr<TarviAlert> instance = [] {
        auto alert = std::make_shared<TarviAlert>();
        alert->initialize();
        return alert;
    }();
    return instance;
}

void TarviAlert::initialize() {
    dim_ = overlay::buildBase(*this);
    const engine::Size win = engine::Director::instance().winSize();

    dialog_ = engine::Sprite::create("common/bg_alert.png");
    dialog_->setPosition(win.width / 2, win.height / 2);
    addChild(dialog_);
    const engine::Size box = dialog_->contentSize();

    auto separator = engine::Sprite::create("common/bar_hori.png");
    separator->setPosition(box.width / 2, 80);
    dialog_->addChild(separator);

    verticalBar_ = engine::Sprite::create("common/bar_ver.png");
    verticalBar_->setAnchorPoint({0.5f, 0});
    verticalBar_->setPosition(box.width / 2, 0);
    dialog_->addChild(verticalBar_);
    secondBar_ = engine::Sprite::create("common/bar_ver.png");  // only between three buttons
    secondBar_->setAnchorPoint({0.5f, 0});
    secondBar_->setVisible(false);
    dialog_->addChild(secondBar_);

    titleLabel_ = LocalizedLabel::create("ERROR", 52);
    titleLabel_->setPosition(box.width / 2, box.height - 68);
    dialog_->addChild(titleLabel_);

    messageLabel_ = LocalizedLabel::createWithString("SAMPLESAMPLESAMPLESAMPLESAMPLESAMPLE", 32);
    messageLabel_->setAnchorPoint({0, 1});
    messageLabel_->setPosition(30, box.height / 2 + 45);
    // The dimensions count before the label's half scale: on a dialog 600 wide, 1140 wraps the
    // text at 570.
    messageLabel_->setDimensions(2 * box.width - 60, 0);
    messageLabel_->setAlignment(engine::TextAlign::Left);
    dialog_->addChild(messageLabel_);

    auto onPress = [this](MenuItem& item) { pushBtn(item); };
    leftLabel_ = LocalizedLabel::createWithString("YES", 36);
    rightLabel_ = LocalizedLabel::createWithString("NO", 36);
    closeLabel_ = LocalizedLabel::createWithString("CLOSE", 36);
    leftButton_ = makeButton("common/alert_btn_small.png", 0, leftLabel_, onPress);
    rightButton_ = makeButton("common/alert_btn_small.png", 1, rightLabel_, onPress);
    closeButton_ = makeButton("common/alert_btn_big.png", 2, closeLabel_, onPress);
    // The menu sits at the window centre; its items are placed relative to it.
    buttonRow_ = engine::Vec2(-win.width / 2, -win.height / 2 + 40);
    placeButtons(1);
    auto buttons = engine::Menu::create({leftButton_, rightButton_, closeButton_});
    dialog_->addChild(buttons, 10);
    // The dialog holds the menu; the focus gets a bare pointer to it and so adds no owner.
    focus_ = ButtonFocus::createForAlert([menu = buttons.get()] { return engine::menuTargets(*menu); });
    addChild(focus_, ButtonFocus::kZOrder);
}

// Dividing by the parent's scale shows the alert at the field's scale whatever its host's: with a
// field scale of 0.5 on a host at 0.5, the alert's own scale is 1. Without a parent the scale is
// left as it was.
void TarviAlert::layOut() {
    overlay::placeBase(*this, *dim_);
    const engine::Size win = engine::Director::instance().winSize();
    dialog_->setPosition(win.width / 2, win.height / 2);
    // Shown at the field's scale, so the dialog fits a phone-shaped window too.
    if (parent()) setScale(field::scale() / parent()->scaleX());
}

void TarviAlert::designSizeChanged(engine::Size, engine::Size) { layOut(); }

bool TarviAlert::showAlert(engine::Node* host) {
    if (parent() || !host) return false;
    // Laid out for the window as it is now: it may have changed size since.
    layOut();
    // layOut() could not set this, as the alert has no parent until it is added below.
    setScale(field::scale() / host->scaleX());
    host->addChild(self(), overlay::kZOrder);
    return true;
}

void TarviAlert::setTitle(const std::string& title) { titleLabel_->setString(title); }

// Each button is centred at a fraction of the dialog's width. With three on a dialog 600 wide, the
// centres are 100, 300 and 500 and the bars stand at 200 and 400; with two, the centres are 150
// and 450 and the one bar is at 300.
void TarviAlert::placeButtons(int count) {
    const engine::Size box = dialog_->contentSize();
    const float x0 = buttonRow_.x, y = buttonRow_.y;
    struct Place {
        const engine::MenuItemPtr& button;
        const LocalizedLabelPtr& caption;
        bool shown;
        float centre;  // of the dialog's width
    };
    const float third = 1.0f / 3;
    const Place places[] = {
        {leftButton_, leftLabel_, count >= 2, count == 3 ? third / 2 : 0.25f},
        {rightButton_, rightLabel_, count >= 2, count == 3 ? 1 - third / 2 : 0.75f},
        {closeButton_, closeLabel_, count != 2, 0.5f},
    };
    for (const Place& p : places) {
        p.button->setVisible(p.shown);
        p.button->setEnabled(p.shown);
        p.button->setPosition(x0 + box.width * p.centre, y);
        // Three buttons share the width; their captions keep their own shape.
        const float width = p.button->contentSize().width;
        // In a dialog 600 wide, a button 300 wide gets 200 / 300, about 0.67. With one or two
        // buttons the scale goes back to 1, undoing an earlier three-button form.
        const float scale = count == 3 && width > 0 ? box.width * third / width : 1;
        p.button->setScaleX(scale);
        // Worked out from scaleY, which is not changed here, so repeated calls do not build up. A
        // caption at 0.5 on a button at 0.67 gets 0.75, and the two multiplied show it at 0.5
        // again.
        p.caption->setScaleX(p.caption->scaleY() / scale);
    }
    verticalBar_->setVisible(count >= 2);
    verticalBar_->setPosition(box.width * (count == 3 ? third : 0.5f), 0);
    secondBar_->setVisible(count == 3);
    secondBar_->setPosition(box.width * 2 * third, 0);
}

void TarviAlert::setText(const std::string& message, const std::string& caption) {
    messageLabel_->setString(message);
    closeLabel_->setString(caption);
    placeButtons(1);
    // Comes after placeButtons(), because the trace lists the captions of the visible buttons.
    traceText();
}

void TarviAlert::setText(const std::string& message, const std::string& rightCaption,
                         const std::string& leftCaption) {
    messageLabel_->setString(message);
    rightLabel_->setString(rightCaption);
    leftLabel_->setString(leftCaption);
    placeButtons(2);
    traceText();
}

void TarviAlert::setText(const std::string& message, const std::string& rightCaption,
                         const std::string& centreCaption, const std::string& leftCaption) {
    messageLabel_->setString(message);
    rightLabel_->setString(rightCaption);
    closeLabel_->setString(centreCaption);
    leftLabel_->setString(leftCaption);
    placeButtons(3);
    traceText();
}

// Reads what the labels hold now, so a title must be set before setText() to appear in the event.
void TarviAlert::traceText() const {
    if (!trace::enabled()) return;
    Json::Value event;
    event["event"] = "alert";
    event["title"] = titleLabel_->string();
    event["message"] = messageLabel_->string();
    Json::Value& buttons = event["buttons"] = Json::Value(Json::arrayValue);
    // Left to right, as they show.
    if (leftButton_->isVisible()) buttons.append(leftLabel_->string());
    if (closeButton_->isVisible()) buttons.append(closeLabel_->string());
    if (rightButton_->isVisible()) buttons.append(rightLabel_->string());
    trace::emit(event);
}

void TarviAlert::setCallback(std::function<void(int)> callback) { callback_ = std::move(callback); }

// The alert still has its parent while the handler runs, so a showAlert() called from it returns
// false, and a callback it sets is cleared afterwards. With no callback set, the press just closes
// the alert.
void TarviAlert::pushBtn(MenuItem& sender) {
    const int tag = sender.tag();
    // Called through a copy: a handler that sets a callback must not destroy the running one.
    if (std::function<void(int)> handler = callback_) handler(tag);
    callback_ = nullptr;
    removeFromParent(true);
}

// Goes straight to pushBtn() without looking at which buttons are visible: Enter reports 1 and
// Back reports 0 in any form of the alert.
void TarviAlert::answerWhenKeysLetGo(engine::KeyCode key) {
    auto alert = getInstance();
    if (key == engine::KeyCode::Enter) alert->pushBtn(*alert->rightButton());
    if (key == engine::KeyCode::Back) alert->pushBtn(*alert->leftButton());
}

// Asking builds the alert if this is its first use on the thread.
bool TarviAlert::isVisibleAlert() {
    return getInstance()->parent() != nullptr || TarviLoading::getInstance()->isVisibleLoading();
}
