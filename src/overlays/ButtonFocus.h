#pragma once
// The keyboard focus of a screen: the arrow keys (and the d-pad) move a framed
// focus between the screen's buttons and Enter (or A), when let go, presses
// the focused one.
// While the alert shows, its buttons are the ones focused; while the loading
// overlay shows, none. The focus shows from the first arrow key on: until
// then the screen looks as it does without a keyboard. A screen adds one over
// its content and says which buttons there are at each moment.

#include <functional>
#include <memory>
#include <vector>

#include "engine/scene/KeyFocus.h"
#include "engine/scene/Node.h"

class ButtonFocus : public engine::Node {
public:
    /// What can take the focus now, the first being where the focus starts.
    using Targets = std::function<std::vector<engine::FocusTarget>()>;
    /// Drawn over everything on the screen, the alert included.
    static constexpr int kZOrder = 99999999;

    /// A focus over the buttons `targets` lists, listening to the keys.
    static std::shared_ptr<ButtonFocus> create(Targets targets);

    /// The focused button, or nullptr before the first arrow key and while
    /// nothing can take the focus.
    engine::Node* focused();
    /// The frame around the focused button.
    void draw(engine::Canvas& canvas, const engine::Affine& toWorld) override;

private:
    /// The alert's buttons while it shows, none while the loading overlay
    /// shows, the screen's otherwise.
    std::vector<engine::FocusTarget> currentTargets() const;
    /// Where the focus is among `targets`: the focused button, or the first
    /// when it is gone (a new set of buttons came up).
    size_t focusIndex(const std::vector<engine::FocusTarget>& targets) const;
    void onKeyPressed(engine::KeyCode key);
    void onKeyReleased(engine::KeyCode key);

    Targets targets_;
    std::weak_ptr<engine::Node> focused_;
    bool shown_ = false;
};
