/*
 * Builds the parts that menu pages share and places them again when the window changes.
 * initialize() makes the title, status line, button menu and focus before it calls build() and
 * layout(), so a page's overrides can rely on them. Sitting at x = 0 is the test for being on
 * screen: it gates both the error alert and the buttons offered to the keyboard.
 */
#include "overlays/MenuPage.h"

#include <cmath>

#include "engine/scene/Director.h"
#include "layout/FieldLayout.h"
#include "layout/FollowCentre.h"
#include "overlays/ButtonFocus.h"
#include "overlays/TarviAlert.h"
#include "text/Utility.h"

namespace {

/// The tag of a text button's label.
constexpr int kButtonLabelTag = 1;

/// How far a swipe must go sideways, in field units.
constexpr float kSwipeDistance = 90;

}  // namespace

// Distances are divided by the field's scale first, so the threshold does not depend on the
// window's size. At scale 0.5, a move of 50 across and 20 down counts as 100 and 40 and passes;
// with 30 down it counts as 100 and 60 and fails, as 100 is less than 120.
bool isPageSwipe(engine::Vec2 from, engine::Vec2 to) {
    const float dx = std::fabs(to.x - from.x) / field::scale(), dy = std::fabs(to.y - from.y) / field::scale();
    return dx >= kSwipeDistance && dx >= 2 * dy;
}

void MenuPage::initialize(const std::string& titleKey, const std::string& tabKey) {
    tabKey_ = tabKey.empty() ? titleKey : tabKey;
    const engine::Size win = engine::Director::instance().winSize();
    initWithColor(engine::Color4{0, 0, 0, 0}, win.width, win.height);
    setIgnoreAnchorForPosition(true);
    setAnchorPoint({0.5f, 0.5f});
    setScale(field::scale());

    title_ = LocalizedLabel::create(titleKey, 48);
    title_->setTextColor(field::kTextGreen);
    addChild(title_, 10);
    status_ = LocalizedLabel::createWithString("", 30);
    status_->setTextColor(field::kTextGreen);
    // The label is shown at half scale, so 1160 wraps the text at 580 of the field's 640 units.
    status_->setDimensions(1160, 0);
    status_->setAlignment(engine::TextAlign::Center);
    addChild(status_, 10);
    buttons_ = engine::Menu::create();
    addChild(buttons_, 20);
    // The page holds the focus, so the lambda takes a bare `this`; a shared pointer here would
    // make a cycle that keeps the page alive.
    focus_ = ButtonFocus::create([this] { return focusTargets(); });
    addChild(focus_, ButtonFocus::kZOrder);

    build();
    title_->setPosition(centreX(), top() - 90);
    status_->setPosition(centreX(), win.height / 2);
    layout();
}

bool MenuPage::isShownPage() const { return position().x == 0; }

void MenuPage::designSizeChanged(engine::Size from, engine::Size to) {
    field::followCentre(*this, from, to);
    setContentSize(to);
    setScale(field::scale());
    title_->setPosition(centreX(), top() - 90);
    status_->setPosition(centreX(), to.height / 2);
    layout();
}

void MenuPage::setStatus(const std::string& text) {
    status_->setString(text);
    status_->setVisible(!text.empty());
}

const std::string& MenuPage::status() const { return status_->string(); }

void MenuPage::showError(const std::string& messageKey) {
    setStatus(Utility::getLocalizedString(messageKey));
    // The status line is already set by now, so the message stays on the page even when no alert
    // is shown.
    if (!isShownPage() || TarviAlert::isVisibleAlert()) return;
    auto alert = TarviAlert::getInstance();
    alert->showAlert(this);
    alert->setTitle(Utility::getLocalizedString("ERROR"));
    alert->setText(Utility::getLocalizedString(messageKey), "OK");
    alert->setCallback([](int) {});
}

std::vector<engine::FocusTarget> MenuPage::pageTargets() { return engine::menuTargets(*buttons_); }

std::vector<engine::FocusTarget> MenuPage::focusTargets() {
    if (!isShownPage()) return {};
    std::vector<engine::FocusTarget> targets = pageTargets();
    if (menuTargets_) {
        std::vector<engine::FocusTarget> tabs = menuTargets_();
        targets.insert(targets.end(), tabs.begin(), tabs.end());
    }
    return targets;
}

LocalizedLabelPtr MenuPage::plainLabel(const std::string& text, float size) {
    auto label = LocalizedLabel::createWithString(text, size);
    // Doubled like createWithString's own size, to make up for the label's half scale.
    label->setFont(LocalizedLabel::kAppFont, size * 2);
    return label;
}

engine::MenuItemPtr MenuPage::textButton(const std::string& picture, LocalizedLabelPtr label,
                                         std::function<void()> press) {
    auto button = engine::MenuItem::create(picture, picture, [press = std::move(press)](engine::MenuItem&) {
        if (!TarviAlert::isVisibleAlert()) press();
    });
    const engine::Size box = button->contentSize();
    label->setPosition(box.width / 2, box.height / 2);
    button->addChild(label, 5, kButtonLabelTag);
    return button;
}

// Gives nullptr when the child under the tag is not a label.
engine::Label* MenuPage::buttonLabel(const engine::MenuItem& button) {
    return dynamic_cast<engine::Label*>(button.childByTag(kButtonLabelTag).get());
}

float MenuPage::top() { return field::top(); }

float MenuPage::centreX() { return field::window().width / 2; }
