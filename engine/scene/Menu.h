#pragma once
// Menus: a node of buttons that claims the touches that land on an enabled item.
//
// A touch that begins on an enabled, visible item of a visible, enabled menu is
// claimed and swallowed; the item shows its selected look while the finger is
// on it (moving off shows the normal look again, moving back selects it again),
// and it activates only if the finger is lifted on it.

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "engine/scene/Node.h"
#include "engine/scene/Sprite.h"

namespace engine {

class MenuItem;
/// Called with the item that was activated.
using MenuCallback = std::function<void(MenuItem& item)>;

/// A button showing one of three looks: normal, selected (pressed) and disabled.
/// Its content size is the normal look's; its anchor is its centre.
class MenuItem : public Node {
public:
    /// A button of three image files ("" for selected or disabled reuses normal).
    static std::shared_ptr<MenuItem> create(const std::string& normal, const std::string& selected,
                                            const std::string& disabled, MenuCallback callback);
    /// A button of two images (the disabled look is the normal one).
    static std::shared_ptr<MenuItem> create(const std::string& normal, const std::string& selected,
                                            MenuCallback callback);
    /// A button of three sprites (selected or disabled may be nullptr).
    static std::shared_ptr<MenuItem> create(SpritePtr normal, SpritePtr selected, SpritePtr disabled,
                                            MenuCallback callback);
    MenuItem();

    void setNormalImage(SpritePtr s);
    void setSelectedImage(SpritePtr s);
    void setDisabledImage(SpritePtr s);
    /// Shorthands taking an image file, and optionally a frame rectangle of it.
    void setNormalImage(const std::string& path);
    void setNormalImage(const std::string& path, Rect frame);
    void setSelectedImage(const std::string& path);
    void setSelectedImage(const std::string& path, Rect frame);
    void setDisabledImage(const std::string& path);
    const SpritePtr& normalImage() const { return normal_; }

    void setEnabled(bool e);
    bool isEnabled() const { return enabled_; }
    bool isSelected() const { return pressed_; }
    void setCallback(MenuCallback cb) { callback_ = std::move(cb); }

    /// Shows the pressed look.
    void select();
    /// Shows the normal look.
    void unselect();
    /// Runs the callback (when enabled).
    void activate();
    /// The item's rectangle in its parent's space.
    Rect rect() const;

    /// Opacity and colour apply to all three looks.
    void setOpacity(uint8_t o) override;
    void setColor(Color3 c) override;

    void draw(Canvas& canvas, const Affine& toWorld) override;

private:
    void showLook();
    void replaceLook(SpritePtr& slot, SpritePtr look);
    SpritePtr normal_, selected_, disabled_;
    MenuCallback callback_;
    bool enabled_ = true, pressed_ = false;
};

using MenuItemPtr = std::shared_ptr<MenuItem>;

/// A full-size node placed at the centre of the design area; items are placed
/// relative to that centre. Registers its own touch listener when it enters.
class Menu : public Node {
public:
    static std::shared_ptr<Menu> create(std::vector<MenuItemPtr> items = {});
    Menu();

    /// Adds an item (as a child).
    void addItem(MenuItemPtr item, int z = 0);
    void setEnabled(bool e) { enabled_ = e; }
    bool isEnabled() const { return enabled_; }

    void onEnter() override;

private:
    MenuItem* itemAt(Vec2 world) const;
    bool enabled_ = true;
    int listenerId_ = 0;
    std::weak_ptr<MenuItem> trackedRef_;
};

using MenuPtr = std::shared_ptr<Menu>;

}  // namespace engine
