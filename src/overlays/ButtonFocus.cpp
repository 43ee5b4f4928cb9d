// The screen's keyboard focus: arrows move it, Enter presses, the frame shows it.

#include "overlays/ButtonFocus.h"

#include "engine/scene/Director.h"
#include "layout/FieldLayout.h"
#include "overlays/TarviAlert.h"

namespace {
constexpr float kFrameThickness = 4;
}  // namespace

std::shared_ptr<ButtonFocus> ButtonFocus::create(Targets targets) {
    auto focus = std::make_shared<ButtonFocus>();
    focus->targets_ = std::move(targets);
    engine::KeyListener keys;
    ButtonFocus* self = focus.get();
    keys.onPressed = [self](engine::KeyCode key) { self->onKeyPressed(key); };
    keys.onReleased = [self](engine::KeyCode key) { self->onKeyReleased(key); };
    engine::Director::instance().eventDispatcher().addKeyListener(std::move(keys), *focus);
    return focus;
}

std::vector<engine::FocusTarget> ButtonFocus::currentTargets() const {
    std::shared_ptr<TarviAlert> alert = TarviAlert::getInstance();
    if (alert->parent()) return engine::menuTargets(*alert);
    if (TarviAlert::isVisibleAlert()) return {};  // the loading overlay: nothing to press
    return targets_ ? targets_() : std::vector<engine::FocusTarget>{};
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
    if (key != engine::KeyCode::Left && key != engine::KeyCode::Right && key != engine::KeyCode::Up &&
        key != engine::KeyCode::Down)
        return;
    std::vector<engine::FocusTarget> targets = currentTargets();
    if (targets.empty()) return;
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
    if (to != from && targets[to].reveal) targets[to].reveal();
}

void ButtonFocus::onKeyReleased(engine::KeyCode key) {
    // Buttons are pressed when Enter is let go, while the screens act when a key
    // goes down (the drop, leaving the title) and not while the alert shows: so
    // the Enter that closes the alert does not also act on the screen below.
    if (key != engine::KeyCode::Enter || !shown_) return;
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
