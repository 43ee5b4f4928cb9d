// Menus and their image buttons.

#include "engine/scene/Menu.h"

#include <algorithm>
#include <cmath>

#include "engine/event/Events.h"
#include "engine/scene/Director.h"

namespace engine {

// ---- MenuItem ---------------------------------------------------------------

MenuItem::MenuItem() { setAnchorPoint({0.5f, 0.5f}); }

std::shared_ptr<MenuItem> MenuItem::create(const std::string& normal, const std::string& selected,
                                           const std::string& disabled, MenuCallback callback) {
    auto item = std::make_shared<MenuItem>();
    item->setNormalImage(normal);
    if (!selected.empty()) item->setSelectedImage(selected);
    if (!disabled.empty()) item->setDisabledImage(disabled);
    item->setCallback(std::move(callback));
    return item;
}

std::shared_ptr<MenuItem> MenuItem::create(const std::string& normal, const std::string& selected,
                                           MenuCallback callback) {
    // An empty disabled path leaves that slot without a sprite, and showLook then falls back to
    // the normal look.
    return create(normal, selected, "", std::move(callback));
}

std::shared_ptr<MenuItem> MenuItem::create(SpritePtr normal, SpritePtr selected, SpritePtr disabled,
                                           MenuCallback callback) {
    auto item = std::make_shared<MenuItem>();
    item->setNormalImage(std::move(normal));
    item->setSelectedImage(std::move(selected));
    item->setDisabledImage(std::move(disabled));
    item->setCallback(std::move(callback));
    return item;
}

// Swaps the child sprite held in one of the three slots. The new look lies at the item's lower
// left corner and takes over the item's current opacity and colour, so a look set late matches the
// others. A null look leaves the slot empty. Callers run showLook afterwards, because this does
// not decide which look is visible.
void MenuItem::replaceLook(SpritePtr& slot, SpritePtr look) {
    if (slot) removeChild(slot, true);
    slot = std::move(look);
    if (!slot) return;
    slot->setAnchorPoint({0, 0});
    slot->setPosition(0, 0);
    slot->setOpacity(opacity());
    slot->setColor(color());
    addChild(slot);
}

void MenuItem::setNormalImage(SpritePtr s) {
    replaceLook(normal_, std::move(s));
    // The touch rectangle follows from this size, so an item without a normal look gets the
    // default Size even if it has other looks.
    setContentSize(normal_ ? normal_->contentSize() : Size());
    showLook();
}

void MenuItem::setSelectedImage(SpritePtr s) {
    replaceLook(selected_, std::move(s));
    showLook();
}

void MenuItem::setDisabledImage(SpritePtr s) {
    replaceLook(disabled_, std::move(s));
    showLook();
}

void MenuItem::setNormalImage(const std::string& path) { setNormalImage(Sprite::create(path)); }
void MenuItem::setNormalImage(const std::string& path, Rect frame) { setNormalImage(Sprite::create(path, frame)); }
void MenuItem::setSelectedImage(const std::string& path) { setSelectedImage(Sprite::create(path)); }
void MenuItem::setSelectedImage(const std::string& path, Rect frame) { setSelectedImage(Sprite::create(path, frame)); }
void MenuItem::setDisabledImage(const std::string& path) { setDisabledImage(Sprite::create(path)); }

void MenuItem::setEnabled(bool e) {
    enabled_ = e;
    showLook();
}

void MenuItem::select() {
    pressed_ = true;
    showLook();
}

void MenuItem::unselect() {
    pressed_ = false;
    showLook();
}

void MenuItem::activate() {
    if (!enabled_ || !callback_) return;
    std::shared_ptr<Node> keep = weak_from_this().lock();  // the callback may remove the item
    MenuCallback callback = callback_;                      // ... or replace the callback
    callback(*this);
}

Rect MenuItem::rect() const { return boundingBox(); }

// The value is stored on the node as well as on the looks, because replaceLook reads it back for
// sprites set later.
void MenuItem::setOpacity(uint8_t o) {
    Node::setOpacity(o);
    for (const SpritePtr& look : {normal_, selected_, disabled_})
        if (look) look->setOpacity(o);
}

void MenuItem::setColor(Color3 c) {
    Node::setColor(c);
    for (const SpritePtr& look : {normal_, selected_, disabled_})
        if (look) look->setColor(c);
}

void MenuItem::showLook() {
    // A missing selected or disabled look falls back to the normal one.
    const SpritePtr* shown = &normal_;
    // A disabled item without a disabled look stays on the normal one even while pressed, since
    // the selected look also requires enabled_.
    if (!enabled_ && disabled_)
        shown = &disabled_;
    else if (enabled_ && pressed_ && selected_)
        shown = &selected_;
    for (SpritePtr* look : {&normal_, &selected_, &disabled_})
        if (*look) (*look)->setVisible(look == shown);
}

void MenuItem::draw(Canvas&, const Affine&) {}  // the looks are children and draw themselves

// ---- Menu ---------------------------------------------------------------------

Menu::Menu() {
    Size win = Director::instance().winSize();
    setPosition(win.width / 2, win.height / 2);
}

std::shared_ptr<Menu> Menu::create(std::vector<MenuItemPtr> items) {
    auto menu = std::make_shared<Menu>();
    for (MenuItemPtr& item : items) menu->addItem(std::move(item));
    return menu;
}

void Menu::addItem(MenuItemPtr item, int z) { addChild(std::move(item), z); }

// Finds the item for a touch in two passes. A direct hit wins, the front-most first; only when
// there is none may a small item near the touch claim it through an enlarged rectangle. Hidden and
// disabled items are passed over in both, as are children that are not MenuItems.
MenuItem* Menu::itemAt(Vec2 world) const {
    Vec2 local = convertToNodeSpace(world);
    const std::vector<NodePtr>& items = children();
    for (auto it = items.rbegin(); it != items.rend(); ++it) {  // front-most first
        auto* item = dynamic_cast<MenuItem*>(it->get());
        if (item && item->isVisible() && item->isEnabled() && item->rect().contains(local)) return item;
    }
    // Beside every item: the nearest one whose rectangle, grown about its
    // centre to the smallest touch area, holds the touch.
    const float reach = Director::instance().minimumTouchSize();
    if (reach <= 0) return nullptr;
    // The touch size is in world units while item rectangles are in the menu's space, so a
    // world-space step is converted and measured. In a menu scaled by 2, a reach of 80 becomes a
    // side of 40.
    const Vec2 across = convertToNodeSpace(world + Vec2(reach, 0)) - local;
    const float side = std::sqrt(across.x * across.x + across.y * across.y);
    MenuItem* nearest = nullptr;
    float nearestDistance = 0;
    for (auto it = items.rbegin(); it != items.rend(); ++it) {
        auto* item = dynamic_cast<MenuItem*>(it->get());
        if (!item || !item->isVisible() || !item->isEnabled()) continue;
        const Rect r = item->rect();
        const Vec2 centre(r.origin.x + r.size.width / 2, r.origin.y + r.size.height / 2);
        // Only sides shorter than the touch area grow: with a side of 40, an item of 20 by 60 is
        // tested as 40 by 60.
        const float w = std::max(r.size.width, side), h = std::max(r.size.height, side);
        if (!Rect(centre.x - w / 2, centre.y - h / 2, w, h).contains(local)) continue;
        const Vec2 d = local - centre;
        const float distance = d.x * d.x + d.y * d.y;
        // The comparison is strict and the walk runs front to back, so the front-most item wins a
        // tie.
        if (!nearest || distance < nearestDistance) {
            nearest = item;
            nearestDistance = distance;
        }
    }
    return nearest;
}

void Menu::onEnter() {
    Node::onEnter();
    EventDispatcher& dispatcher = Director::instance().eventDispatcher();
    // Node::onExit leaves listeners registered, so a menu that left without cleanup and enters
    // again must drop its earlier one or it would handle touches twice.
    if (listenerId_) dispatcher.removeListener(listenerId_);

    TouchListener listener;
    listener.swallow = true;
    listener.onBegan = [this](Touch& touch) {
        // While one touch holds a living item, the menu refuses a second touch. If the item is
        // destroyed, the weak reference expires and the menu can accept touches again.
        if (!enabled_ || !isVisibleInTree() || !trackedRef_.expired()) return false;
        MenuItem* item = itemAt(touch.location);
        if (!item) return false;
        trackedRef_ = std::static_pointer_cast<MenuItem>(item->self());
        item->select();
        return true;
    };
    listener.onMoved = [this](Touch& touch) {
        MenuItemPtr item = trackedRef_.lock();
        if (!item) return;
        if (itemAt(touch.location) == item.get())
            item->select();
        else
            item->unselect();
    };
    listener.onEnded = [this](Touch& touch) {
        MenuItemPtr item = trackedRef_.lock();
        // Tracking ends before the callback can run, so the menu is already free for a new touch
        // by then.
        trackedRef_.reset();
        if (!item) return;
        item->unselect();
        // The hit test runs again on release, so an item hidden or disabled during the touch does
        // not activate. Activation comes last because the callback may remove the menu, and
        // nothing here uses it afterwards.
        if (itemAt(touch.location) == item.get()) item->activate();
    };
    listener.onCancelled = [this](Touch&) {
        MenuItemPtr item = trackedRef_.lock();
        trackedRef_.reset();
        if (item) item->unselect();
    };
    listenerId_ = dispatcher.addTouchListener(std::move(listener), *this);
}

}  // namespace engine
