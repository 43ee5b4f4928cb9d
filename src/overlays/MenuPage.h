#pragma once
// A page of the main menu beside the stage grid (the players' stages, FIND):
// a window-sized layer scaled about the window centre so that its field is
// 640 × 1136 units, with the page's title at the top, a status line in the
// game's green for what the page is waiting for or could not get, and the
// keyboard focus over its buttons and the menu's tabs. The menu places the
// pages side by side; only the page on screen takes touches and keys.

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "engine/scene/KeyFocus.h"
#include "engine/scene/Layer.h"
#include "engine/scene/Menu.h"
#include "overlays/LocalizedLabel.h"
#include "services/StageService.h"

class ButtonFocus;

/// True when a touch from window point `from` to `to` turns the menu's page:
/// mostly sideways (at least twice as far as up or down) and at least 90
/// field units. Such a touch taps nothing on the page.
bool isPageSwipe(engine::Vec2 from, engine::Vec2 to);

class MenuPage : public engine::ColorLayer {
public:
    /// The buttons the menu adds to every page's keyboard focus (its tabs).
    using Targets = std::function<std::vector<engine::FocusTarget>()>;

    /// Builds the frame: the title from `titleKey`, the status line, the
    /// focus; then `build()` and `layout()`. The menu's tab of the page
    /// shows `tabKey`'s text (the title's when "": a short title).
    void initialize(const std::string& titleKey, const std::string& tabKey = "");
    /// The message key of the page's tab caption.
    const std::string& tabKey() const { return tabKey_; }
    /// The menu's tabs, for the keyboard focus.
    void setMenuTargets(Targets targets) { menuTargets_ = std::move(targets); }
    /// True while the menu shows this page (it sits at x = 0).
    bool isShownPage() const;
    /// The menu has brought this page on screen.
    virtual void pageShown() {}
    /// A resized window: the page takes the field's new scale and lays itself out again.
    void designSizeChanged(engine::Size from, engine::Size to) override;

    /// The status line's text ("" hides it).
    void setStatus(const std::string& text);
    const std::string& status() const;
    /// Shows the game's error alert with the text of `messageKey`, when this
    /// page is on screen (a page off screen only sets its status line).
    void showError(const std::string& messageKey);

protected:
    /// Makes the page's own nodes (once).
    virtual void build() = 0;
    /// Places them, in field units about the field's centre for menu items.
    virtual void layout() = 0;
    /// The page's own buttons for the keyboard, in order.
    virtual std::vector<engine::FocusTarget> pageTargets();
    /// What a page's request for a list of stages hands its reply to: the
    /// page's listCallbackSuccess with the reply's object when it holds the
    /// array "stages", else its listCallbackError; nothing once the page has gone.
    template <class Page>
    static StageService::Callback onStageList(const std::shared_ptr<Page>& page) {
        return [weak = std::weak_ptr<Page>(page)](ServiceReply reply) {
            auto alive = weak.lock();
            if (!alive) return;
            if (reply.ok() && reply.body["stages"].isArray())
                alive->listCallbackSuccess(std::move(reply.body));
            else
                alive->listCallbackError(std::move(reply.body));
        };
    }
    /// A button of the game's look: `picture` with `label` on it, running
    /// `press` (not while an alert shows).
    static engine::MenuItemPtr textButton(const std::string& picture, LocalizedLabelPtr label,
                                          std::function<void()> press);
    /// A label of `text` as it stands in the app's font at `size` (ids, digits).
    static LocalizedLabelPtr plainLabel(const std::string& text, float size);
    /// The text shown on a button made by textButton.
    static engine::Label* buttonLabel(const engine::MenuItem& button);

    /// The field's edges in this page's coordinates.
    static float top();
    static float centreX();
    /// The menu holding the page's buttons, at the field's centre.
    engine::MenuPtr buttons_;

private:
    std::vector<engine::FocusTarget> focusTargets();

    LocalizedLabelPtr title_;
    LocalizedLabelPtr status_;
    std::shared_ptr<ButtonFocus> focus_;
    Targets menuTargets_;
    std::string tabKey_;
};
