// Taps and drags on the editor: the panel's buttons, and on the field placing,
// selecting and moving balls and setting a ball's velocity by its handle.

#include <algorithm>
#include <cmath>
#include <functional>
#include <utility>

#include "layout/FieldPhysics.h"
#include "overlays/TarviAlert.h"
#include "screens/editor/EditorLayer.h"

namespace {

/// How far a finger may move and still tap, in pixels.
constexpr float kTapSlopPixels = 8;

float distance(engine::Vec2 a, engine::Vec2 b) { return std::hypot(a.x - b.x, a.y - b.y); }

}  // namespace

// Works in field units, so the reach of a ball shrinks and grows with the picture on screen.
std::optional<size_t> EditorLayer::ballUnder(engine::Vec2 windowPoint) const {
    const engine::Vec2 f = geometry_.toField(windowPoint);
    const std::vector<BallDescription>& balls = session_->balls();
    std::optional<size_t> nearest;
    float best = 0;
    for (size_t i = 0; i < balls.size(); ++i) {
        const float d = distance(f, field::ballStart(balls[i]));
        // A small ball still answers within 20 units of its centre.
        if (d > std::max(field::ballDiameter(balls[i].size) / 2, 20.0f)) continue;
        // Where the reaches of two balls overlap the nearer centre wins; at equal distance the
        // earlier ball stays.
        if (!nearest || d < best) nearest = i, best = d;
    }
    return nearest;
}

std::optional<std::pair<int, int>> EditorLayer::velocityAt(engine::Vec2 windowPoint) const {
    const std::optional<size_t> selected = session_->selected();
    if (!selected) return std::nullopt;  // taken away (Delete, Undo) while the handle was held
    const engine::Vec2 moved = (windowPoint - touchStart_) * (1 / geometry_.scale);
    const StageRanges& ranges = session_->ranges();
    return std::make_pair(ranges.mx.clamp(grabVelocity_.first + static_cast<int>(std::lround(moved.x / kArrowStep))),
                          ranges.my.clamp(grabVelocity_.second + static_cast<int>(std::lround(moved.y / kArrowStep))));
}

void EditorLayer::tapCell(engine::Vec2 windowPoint) {
    const auto [px, py] = geometry_.cellAt(windowPoint);
    const bool inGrid = kPxRange.clamp(px) == px && kPyRange.clamp(py) == py;
    if (inGrid && !session_->ballAt(px, py)) {
        changed("place", session_->place(px, py));
        return;
    }
    session_->select(inGrid ? session_->ballAt(px, py) : std::nullopt);
    changed("select", true);
}

bool EditorLayer::onTouchBegan(engine::Touch& touch) {
    if (TarviAlert::isVisibleAlert()) return false;
    const engine::Vec2 p = touch.location;
    touchStart_ = p;
    dragging_ = false;
    pressedBall_.reset();
    dragVelocity_.reset();
    // A button (the tutorial's, then the panel's) first; the panel's side takes no other touch.
    const bool onButton =
        std::any_of(buttons_.begin(), buttons_.end(), [p](const Button& b) { return b.rect.contains(p); });
    if (onButton || p.x >= geometry_.panelLeft) {
        gesture_ = Gesture::Panel;
        return true;
    }
    // Then a ball, which a drag moves; then the handle, on itself only; then the cell.
    const std::optional<size_t> selected = session_->selected();
    pressedBall_ = ballUnder(p);
    if (pressedBall_) {
        pressedSelected_ = pressedBall_ == selected;
        session_->select(pressedBall_);  // a ball dragged is the one moved
        gesture_ = Gesture::MoveBall;
        if (!pressedSelected_) drawBalls();
        return true;
    }
    if (const std::optional<engine::Vec2> handle = handlePoint();
        handle && distance(p, *handle) <= geometry_.handleReach() / 2) {
        const BallDescription& ball = session_->balls()[*selected];
        grabVelocity_ = {ball.mx, ball.my};
        gesture_ = Gesture::Handle;
        return true;
    }
    gesture_ = Gesture::TapEmpty;
    return true;
}

void EditorLayer::onTouchMoved(engine::Touch& touch) {
    if (TarviAlert::isVisibleAlert()) return;
    const engine::Vec2 p = touch.location;
    const bool wasDragging = dragging_;
    if (distance(p, touchStart_) > kTapSlopPixels * geometry_.unitsPerPixel) dragging_ = true;
    // Drawn again (the path worked out again) only when what the drag shows changes.
    if (gesture_ == Gesture::Handle && dragging_) {
        const auto velocity = velocityAt(p);
        if (velocity == dragVelocity_) return;
        dragVelocity_ = velocity;
        drawBalls();
    } else if (gesture_ == Gesture::MoveBall && dragging_) {
        const bool sameCell = wasDragging && geometry_.cellAt(p) == geometry_.cellAt(dragPoint_);
        dragPoint_ = p;
        if (!sameCell) drawBalls();
    }
}

void EditorLayer::onTouchEnded(engine::Touch& touch) {
    const Gesture gesture = std::exchange(gesture_, Gesture::None);
    if (TarviAlert::isVisibleAlert()) return;
    const engine::Vec2 p = touch.location;
    switch (gesture) {
        case Gesture::Panel:
            for (const Button& button : buttons_) {
                if (!button.rect.contains(p) || !button.rect.contains(touchStart_)) continue;
                // The action builds the panel again: it runs from a copy.
                if (button.enabled()) std::function<void()>(button.action)();
                return;
            }
            break;
        case Gesture::Handle:
            dragVelocity_.reset();
            if (!dragging_) {  // a tap on the handle is one on the cell below it
                tapCell(p);
                return;
            }
            if (const auto v = velocityAt(p)) {
                changed("velocity", session_->setVelocity(v->first, v->second));
                return;
            }
            break;
        case Gesture::MoveBall:
            if (dragging_) {
                const auto [px, py] = geometry_.cellAt(p);
                changed("move", session_->move(px, py));
                return;
            }
            if (!pressedSelected_) {
                changed("select", true);
                return;
            }
            break;
        case Gesture::TapEmpty: tapCell(p); return;
        case Gesture::None: break;
    }
    drawBalls();
}
