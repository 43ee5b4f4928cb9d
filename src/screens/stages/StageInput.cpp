// The stage grid's input: a tap on a tile (unless the finger scrolled the
// grid), the scroll unlock, the keyboard focus over the tiles and buttons,
// and the move to the tapped stage's game scene.

#include <algorithm>
#include <cmath>

#include "engine/event/Events.h"
#include "engine/scene/Director.h"
#include "navigation/Navigation.h"
#include "overlays/ButtonFocus.h"
#include "overlays/MenuPage.h"
#include "overlays/TarviAlert.h"
#include "screens/stages/StageLayer.h"

void StageLayer::setCommonContents() {
    engine::TouchListener listener;
    listener.onBegan = [this](engine::Touch& t) { return onTouchBegan(t); };
    listener.onMoved = [this](engine::Touch& t) { onTouchMoved(t); };
    listener.onEnded = [this](engine::Touch& t) { onTouchEnded(t); };
    engine::EventDispatcher& dispatcher = engine::Director::instance().eventDispatcher();
    dispatcher.addTouchListener(std::move(listener), *this);
    dispatcher.addWheelListener([this](float lines) { onWheel(lines); }, *this);
}

void StageLayer::onWheel(float lines) {
    if (TarviAlert::isVisibleAlert() || !scrollView_) return;
    // A line of the wheel is a row of tiles; turned away from the player the
    // grid shows the rows above (the offset falls towards the top row's).
    engine::Vec2 offset = scrollView_->contentOffset();
    offset.y -= lines * kPitch;
    scrollView_->setContentOffset(offset);  // held within the grid's ends (no bouncing)
}

// Hands over a function instead of a list: initialize runs this before the grid exists, and the
// built tiles change as it scrolls.
void StageLayer::addKeyFocus() {
    buttonFocus_ = ButtonFocus::create([this] { return focusTargets(); });
    addChild(buttonFocus_, ButtonFocus::kZOrder);
}

std::vector<engine::FocusTarget> StageLayer::focusTargets() {
    std::vector<engine::FocusTarget> targets;
    if (position().x != 0) return targets;  // the menu shows another page
    std::vector<engine::SpritePtr> tiles = stageTiles_;
    std::sort(tiles.begin(), tiles.end(), [](const engine::SpritePtr& a, const engine::SpritePtr& b) {
        return a->tag() < b->tag();
    });
    for (const engine::SpritePtr& tile : tiles) {
        std::weak_ptr<engine::Sprite> weak = tile;
        targets.push_back({tile.get(),
                           [this, weak] {
                               if (auto held = weak.lock()) touchLevel(held.get());
                           },
                           [this, weak] {
                               if (auto held = weak.lock()) revealTile(*held);
                           }});
    }
    std::vector<engine::FocusTarget> buttons = engine::menuTargets(*this);
    targets.insert(targets.end(), buttons.begin(), buttons.end());
    if (menuTargets_) {
        std::vector<engine::FocusTarget> tabs = menuTargets_();
        targets.insert(targets.end(), tabs.begin(), tabs.end());
    }
    return targets;
}

// Moves the grid by the least that shows the whole tile. With a view 800 high and offset.y at
// -1000, heights 1000 to 1800 show; a tile reaching from 1800 to 1900 sets offset.y to 800 - 1900
// = -1100.
void StageLayer::revealTile(const engine::Sprite& tile) {
    if (!scrollView_) return;
    // The view shows the container's heights from −offset.y to −offset.y + view height.
    const float half = tile.contentSize().height / 2, y = tile.position().y;
    const float viewHeight = scrollView_->viewSize().height;
    engine::Vec2 offset = scrollView_->contentOffset();
    if (y - half < -offset.y)
        offset.y = half - y;
    else if (y + half > viewHeight - offset.y)
        offset.y = viewHeight - (y + half);
    scrollView_->setContentOffset(offset);  // held within the grid's ends (no bouncing)
}

bool StageLayer::onTouchBegan(engine::Touch& touch) {
    // Off screen while the menu shows another page.
    if (TarviAlert::isVisibleAlert() || position().x != 0) return false;
    touchStart_ = touch.location;
    scrolled_ = false;
    scrollUnlocked_ = false;
    if (scrollView_) scrollView_->setDirection(engine::ScrollDirection::None);
    return true;
}

void StageLayer::onTouchMoved(engine::Touch& touch) {
    if (scrollUnlocked_ || !scrollView_) return;
    // Measured from where the touch began, vertically: 16 units keep the lock, 17 release it.
    if (std::fabs(touch.location.y - touchStart_.y) > kScrollUnlockDistance) {
        scrollView_->setDirection(engine::ScrollDirection::Vertical);
        scrollUnlocked_ = true;
    }
}

void StageLayer::onTouchEnded(engine::Touch& touch) {
    if (scrolled_) {
        scrolled_ = false;
        return;
    }
    // A sideways swipe turns the menu's page; it taps nothing.
    if (isPageSwipe(touchStart_, touch.location)) return;
    if (!container_) return;
    const engine::Vec2 point = container_->convertToNodeSpace(touch.location);
    for (const engine::SpritePtr& tile : stageTiles_) {
        const engine::Vec2 p = tile->position();
        const engine::Size size = tile->contentSize();
        const engine::Rect rect{p.x - size.width / 2, p.y - size.height / 2, size.width, size.height};
        if (rect.contains(point)) {
            touchLevel(tile.get());
            return;
        }
    }
}

void StageLayer::touchLevel(engine::Sprite* tile) {
    // Checked here too, since a key press on a focused tile arrives without passing onTouchBegan.
    if (TarviAlert::isVisibleAlert()) return;
    // The visible frame doubles as the mark that a stage is chosen: a second tap during the delay
    // neither changes the stage nor restarts the timer.
    if (!selectionFrame_->isVisible()) {
        selectionFrame_->setPosition(tile->position());
        levelToStart_ = tile->tag();
        scheduleOnce("moveToGame", [this](float dt) { moveToGame(dt); }, kMoveDelay);
    }
    selectionFrame_->setVisible(true);
}

// Works from the stored number, not the tile, which scrolling may have removed during the delay.
void StageLayer::moveToGame(float) {
    Navigation::toStage(levelToStart_);
}
