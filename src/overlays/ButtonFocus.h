#pragma once
// The keyboard focus: the arrow keys (and the d-pad) move a framed focus
// between buttons and Enter (or A), when let go, presses the focused one. The
// focus shows from the first arrow key on: until then the screen looks as it
// does without a keyboard.
//
// Each screen adds one over its content and says which buttons there are at
// each moment; it rests while the alert or the loading overlay shows. The
// alert has one of its own, over its buttons, so its frame shows over the
// dialog whichever node the alert is shown on.

#include <functional>
#include <memory>
#include <vector>

#include "engine/scene/KeyFocus.h"
#include "engine/scene/Node.h"

class ButtonFocus : public engine::Node {
public:
    /// What can take the focus now, the first being where the focus starts.
    using Targets = std::function<std::vector<engine::FocusTarget>()>;
    /// Drawn over everything else of the node it is added to.
    static constexpr int kZOrder = 99999999;

    /// A screen's focus over the buttons `targets` lists; it does nothing while
    /// the alert or the loading overlay shows.
    static std::shared_ptr<ButtonFocus> create(Targets targets);
    /// The alert's own focus over its buttons.
    static std::shared_ptr<ButtonFocus> createForAlert(Targets targets);

    /// The focused button, or nullptr before the first arrow key and while
    /// nothing can take the focus.
    engine::Node* focused();
    /// Listens to the keys while in the running scene.
    void onEnter() override;
    /// The frame around the focused button.
    void draw(engine::Canvas& canvas, const engine::Affine& toWorld) override;

private:
    /// The buttons now; none while this focus rests.
    std::vector<engine::FocusTarget> currentTargets() const;
    /// Where the focus is among `targets`: the focused button, or the first
    /// when it is gone (a new set of buttons came up).
    size_t focusIndex(const std::vector<engine::FocusTarget>& targets) const;
    void onKeyPressed(engine::KeyCode key);
    void onKeyReleased(engine::KeyCode key);

    Targets targets_;
    bool forAlert_ = false;
    std::weak_ptr<engine::Node> focused_;
    bool shown_ = false;
    /// Enter went down while this focus had a button to press: only then does
    /// its release press it, so the Enter that closes the alert presses
    /// nothing on the screen below.
    bool armed_ = false;
    int listenerId_ = 0;
};
