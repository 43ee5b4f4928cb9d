#pragma once
// The modal alert: a title, a message and one, two or three buttons that
// report the pressed button's tag (0 left, 1 right, 2 the centre button) to a
// callback. One instance per engine thread; it attaches to the node a screen
// names and detaches itself when a button is pressed.

#include <functional>
#include <memory>
#include <string>

#include "engine/event/Events.h"
#include "engine/scene/Layer.h"
#include "engine/scene/Menu.h"
#include "engine/scene/Sprite.h"
#include "overlays/LocalizedLabel.h"

class ButtonFocus;

class TarviAlert : public engine::ColorLayer {
public:
    /// The calling thread's alert (built on first use, never released).
    static std::shared_ptr<TarviAlert> getInstance();

    /// Shows the alert on `host` (scaled for the window, z-order 9999999).
    /// False, changing nothing, when it is already shown somewhere.
    bool showAlert(engine::Node* host);
    /// Sets the title text as it stands (callers pass localized text).
    void setTitle(const std::string& title);
    /// One-button form: the message and the centre button's caption.
    void setText(const std::string& message, const std::string& caption);
    /// Two-button form: the message, the right (tag 1) and left (tag 0) captions.
    void setText(const std::string& message, const std::string& rightCaption,
                 const std::string& leftCaption);
    /// Three-button form: the message, the right (tag 1), centre (tag 2) and
    /// left (tag 0) captions, each button a third of the dialog wide.
    void setText(const std::string& message, const std::string& rightCaption, const std::string& centreCaption,
                 const std::string& leftCaption);
    /// The tags the buttons report.
    static constexpr int kLeftTag = 0, kRightTag = 1, kCentreTag = 2;
    /// Replaces the handler of the next button press.
    void setCallback(std::function<void(int)> callback);
    /// The handler of all three buttons: calls the callback with the item's tag,
    /// clears it and hides the alert.
    void pushBtn(engine::MenuItem& sender);
    /// The keys of an alert a line is typed in: Enter presses its right
    /// button and Escape its left one, when let go, so that their press
    /// cannot reach the screen after the alert has gone.
    static void answerWhenKeysLetGo(engine::KeyCode key);
    /// True while the alert or the loading overlay is shown; input handlers
    /// ignore input then.
    static bool isVisibleAlert();

    /// The parts (for screens' tests).
    LocalizedLabel* titleLabel() const { return titleLabel_.get(); }
    LocalizedLabel* messageLabel() const { return messageLabel_.get(); }
    engine::MenuItem* leftButton() const { return leftButton_.get(); }
    engine::MenuItem* rightButton() const { return rightButton_.get(); }
    engine::MenuItem* closeButton() const { return closeButton_.get(); }
    LocalizedLabel* leftLabel() const { return leftLabel_.get(); }
    LocalizedLabel* rightLabel() const { return rightLabel_.get(); }
    LocalizedLabel* closeLabel() const { return closeLabel_.get(); }
    engine::Sprite* verticalBar() const { return verticalBar_.get(); }
    /// The keyboard focus over the buttons.
    ButtonFocus* buttonFocus() const { return focus_.get(); }

    /// A resized window while the alert shows: it covers the new window, its
    /// dialog at the centre, at the field's new scale.
    void designSizeChanged(engine::Size from, engine::Size to) override;

    TarviAlert();

private:
    void initialize();
    /// Places the layer, the dim layer and the dialog for the window as it is now.
    void layOut();
    std::shared_ptr<engine::ColorLayer> dim_;
    engine::SpritePtr dialog_;
    void traceText() const;
    /// Shows `count` buttons (1: the centre one, 2: left and right, 3: all)
    /// side by side across the dialog, with the bars between them.
    void placeButtons(int count);
    engine::SpritePtr verticalBar_, secondBar_;
    engine::Vec2 buttonRow_;  ///< the dialog's bottom-left corner in the buttons' menu
    LocalizedLabelPtr titleLabel_, leftLabel_, rightLabel_, closeLabel_, messageLabel_;
    engine::MenuItemPtr leftButton_, rightButton_, closeButton_;
    std::function<void(int)> callback_;
    std::shared_ptr<ButtonFocus> focus_;
};
