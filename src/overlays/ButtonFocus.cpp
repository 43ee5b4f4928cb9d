// The keyboard focus: arrows move it, Enter presses, the frame shows it.

#include "overlays/ButtonFocus.h"

#include "engine/scene/Director.h"
#include "layout/FieldLayout.h"
#include "overlays/TarviAlert.h"

namespace {
constexpr float kFrameThickness = 4;

bool isArrow(engine::KeyCode key) {
    return key == engine::KeyCode::Left || key == engine::KeyCode::Right || key == engine::KeyCode::Up ||
           key == engine::KeyCode::Down;
}
}  // namespace

std::shared_ptr<ButtonFocus> ButtonFocus::create(Targets targets) {
    auto focus = std::make_shared<ButtonFocus>();
    focus->targets_ = std::move(targets);
    return focus;
}

std::shared_ptr<ButtonFocus> ButtonFocus::createForAlert(Targets targets) {
    auto focus = create(std::move(targets));
    focus->forAlert_ = true;
    return focus;
}

void ButtonFocus::onEnter() {
    engine::Node::onEnter();
    // The alert's focus enters each time the alert is shown: one listener for all showings.
    engine::EventDispatcher& dispatcher = engine::Director::instance().eventDispatcher();
    if (listenerId_) dispatcher.removeListener(listenerId_);
    engine::KeyListener keys;
    keys.onPressed = [this](engine::KeyCode key) { onKeyPressed(key); };
    keys.onReleased = [this](engine::KeyCode key) { onKeyReleased(key); };
    listenerId_ = dispatcher.addKeyListener(std::move(keys), *this);
}

std::vector<engine::FocusTarget> ButtonFocus::currentTargets() const {
    if (!targets_ || (!forAlert_ && TarviAlert::isVisibleAlert())) return {};
    return targets_();
}

size_t ButtonFocus::focusIndex(const std::vector<engine::FocusTarget>& targets) const {
    std::shared_ptr<engine::Node> focused = focused_.lock();
    for (size_t i = 0; i < targets.size(); ++i)
        if (targets[i].node == focused.get()) return i;
    return 0;
}

engine::Node* ButtonFocus::focused() {
    if (!shown_) return nullptr;
    std::vector<engine::FocusTarget> targets = currentTargets();
    return targets.empty() ? nullptr : targets[focusIndex(targets)].node;
}

void ButtonFocus::onKeyPressed(engine::KeyCode key) {
    std::vector<engine::FocusTarget> targets = currentTargets();
    if (key == engine::KeyCode::Enter) armed_ = shown_ && !targets.empty();
    if (!isArrow(key) || targets.empty()) return;
    const size_t from = focusIndex(targets);
    size_t to = from;
    if (shown_) {
        std::vector<engine::Rect> rects;
        for (const engine::FocusTarget& target : targets) rects.push_back(engine::worldRect(*target.node));
        to = engine::nextFocus(rects, from, key);
    }
    // The first arrow only shows where the focus is.
    shown_ = true;
    focused_ = targets[to].node->weak_from_this();
    if (targets[to].reveal) targets[to].reveal();
}

void ButtonFocus::onKeyReleased(engine::KeyCode key) {
    // The screens act when a key goes down (the drop, leaving the title), and
    // not while the alert shows; buttons are pressed when Enter is let go.
    if (key != engine::KeyCode::Enter || !armed_) return;
    armed_ = false;
    std::vector<engine::FocusTarget> targets = currentTargets();
    if (targets.empty()) return;
    const engine::FocusTarget& target = targets[focusIndex(targets)];
    if (target.press) target.press();
}

void ButtonFocus::draw(engine::Canvas& canvas, const engine::Affine&) {
    if (!shown_) return;
    std::vector<engine::FocusTarget> targets = currentTargets();
    if (targets.empty()) return;
    engine::drawFocusFrame(canvas, engine::worldRect(*targets[focusIndex(targets)].node), kFrameThickness,
                           field::kTextGreen);
}
