#pragma once
// Timed actions that change a node over time. Build them with the factory
// functions below and start them with Node::runAction. Time is the director's
// frame time: each frame advances every running action by one animation interval.
// An action stops (and is dropped) when done, when stopped, or when its node is
// cleaned up.

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "engine/base/Geometry.h"
#include "engine/scene/Sprite.h"

namespace engine {

class Node;

class Action {
public:
    virtual ~Action() = default;
    /// Binds the action to its node and resets its clock.
    virtual void start(Node& target);
    /// Advances by dt seconds; returns the seconds left over once done (for sequences).
    virtual float step(float dt) = 0;
    /// True once the action has finished.
    virtual bool isDone() const = 0;
    /// Total duration in seconds (infinite for repeat forever).
    virtual float duration() const = 0;
    /// A fresh copy that can run on another node (sequences and repeats use it).
    virtual std::shared_ptr<Action> clone() const = 0;
    Node* target() const { return target_; }

protected:
    Node* target_ = nullptr;
};

using ActionPtr = std::shared_ptr<Action>;

namespace actions {

/// Waits.
ActionPtr delay(float seconds);
/// Opacity to 255. With `changesPerSecond` above 0 the opacity moves in that
/// many even steps a second instead of at every frame (a slow glow that needs
/// fewer frames drawn); it still ends at its target on the last frame.
ActionPtr fadeIn(float seconds, float changesPerSecond = 0);
/// Opacity to 0 (`changesPerSecond` as for fadeIn).
ActionPtr fadeOut(float seconds, float changesPerSecond = 0);
/// Opacity to `opacity` (`changesPerSecond` as for fadeIn).
ActionPtr fadeTo(float seconds, uint8_t opacity, float changesPerSecond = 0);
/// Scale (both axes) to `scale`.
ActionPtr scaleTo(float seconds, float scale);
/// Scale to (sx, sy).
ActionPtr scaleTo(float seconds, float sx, float sy);
/// Position to `to`.
ActionPtr moveTo(float seconds, Vec2 to);
/// Position by `delta`.
ActionPtr moveBy(float seconds, Vec2 delta);
/// One after the other.
ActionPtr sequence(std::vector<ActionPtr> steps);
/// All at once; done when the longest is done.
ActionPtr spawn(std::vector<ActionPtr> parts);
/// Restarts `action` whenever it finishes, for ever.
ActionPtr repeatForever(ActionPtr action);
/// Calls `fn` once (instantly).
ActionPtr call(std::function<void()> fn);
/// Removes the node from its parent (with cleanup), instantly.
ActionPtr removeSelf();
/// Shows the frames one after another, `secondsPerFrame` each; with
/// `restoreFirst` the node's original frame is shown again at the end.
/// The node must be a Sprite.
ActionPtr animate(std::vector<SpriteFrame> frames, float secondsPerFrame, bool restoreFirst);

}  // namespace actions
}  // namespace engine
