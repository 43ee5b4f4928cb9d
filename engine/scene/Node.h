#pragma once
// The scene-graph node: a transform, children ordered by z, actions, timers,
// and optionally a physics body. Every visible thing derives from it.
//
// Ownership: nodes live in std::shared_ptr. A parent owns its children; a child
// knows its parent by plain pointer. Keep a NodePtr to hold a node alive.

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "engine/base/Color.h"
#include "engine/base/Geometry.h"

namespace engine {

class Action;
class Canvas;
class PhysicsBody;
class Scene;
class Node;
using NodePtr = std::shared_ptr<Node>;
using ActionPtr = std::shared_ptr<Action>;

/// A callback run by the scheduler with the seconds since its last run.
using TimerCallback = std::function<void(float dt)>;

class Node : public std::enable_shared_from_this<Node> {
public:
    Node();
    virtual ~Node();
    Node(const Node&) = delete;
    Node& operator=(const Node&) = delete;

    /// A new empty node.
    static std::shared_ptr<Node> create();
    /// Nodes alive in this process right now, on every thread (soak runs compare
    /// it between attempts to find nodes kept alive after their scene is gone).
    static long long liveCount();

    // ---- hierarchy -------------------------------------------------------
    /// Adds a child drawn by `z` (higher in front; equal z keeps insertion order).
    /// A child that already has a parent is moved. If this node is in the running
    /// scene, the child (and its subtree) enters it.
    void addChild(NodePtr child, int z = 0);
    /// The same, also setting the child's tag.
    void addChild(NodePtr child, int z, int tag);
    /// Removes one child; with cleanup its actions, timers, listeners and physics
    /// body go too (recursively).
    void removeChild(const NodePtr& child, bool cleanup = true);
    /// Removes the first child with this tag (no-op when none).
    void removeChildByTag(int tag, bool cleanup = true);
    /// Removes every child.
    void removeAllChildren(bool cleanup = true);
    /// Detaches this node from its parent (no-op when it has none).
    void removeFromParent(bool cleanup = true);
    /// The parent, or nullptr.
    Node* parent() const { return parent_; }
    /// The first child with this tag, or nullptr.
    NodePtr childByTag(int tag) const;
    /// Children in drawing order (z ascending, then insertion order).
    const std::vector<NodePtr>& children() const;
    /// A shared reference to this node.
    NodePtr self() { return shared_from_this(); }

    /// Changes the drawing order among siblings (the node counts as newly inserted
    /// among equals).
    void setLocalZOrder(int z);
    int localZOrder() const { return z_; }
    void setTag(int tag) { tag_ = tag; }
    int tag() const { return tag_; }
    void setName(std::string name) { name_ = std::move(name); }
    const std::string& name() const { return name_; }

    // ---- transform -------------------------------------------------------
    /// Position of the anchor point in the parent's space.
    virtual void setPosition(Vec2 p);
    void setPosition(float x, float y) { setPosition(Vec2(x, y)); }
    Vec2 position() const { return position_; }
    /// Anchor point as a fraction of the content size ((0.5, 0.5) = centre).
    /// Plain nodes, layers and scenes default to (0, 0); sprites and labels to (0.5, 0.5).
    void setAnchorPoint(Vec2 a);
    Vec2 anchorPoint() const { return anchor_; }
    virtual void setContentSize(Size s);
    Size contentSize() const { return size_; }
    /// Scale about the anchor point.
    void setScale(float s) { scaleX_ = scaleY_ = s; }
    void setScaleX(float s) { scaleX_ = s; }
    void setScaleY(float s) { scaleY_ = s; }
    /// Sets both scales (for actions).
    void setScale(float sx, float sy) { scaleX_ = sx; scaleY_ = sy; }
    float scaleX() const { return scaleX_; }
    float scaleY() const { return scaleY_; }
    /// With the flag set, the position is the lower-left corner of the content
    /// rectangle and scaling happens about the anchor point (layers and scenes:
    /// their centre). Off by default.
    void setIgnoreAnchorForPosition(bool ignore) { ignoreAnchor_ = ignore; }
    bool ignoresAnchorForPosition() const { return ignoreAnchor_; }

    /// Maps this node's space to its parent's.
    Affine nodeToParentTransform() const;
    /// Maps this node's space to the scene's (world) space.
    Affine nodeToWorldTransform() const;
    /// A world-space point in this node's space.
    Vec2 convertToNodeSpace(Vec2 world) const;
    /// A point of this node's space in world space.
    Vec2 convertToWorldSpace(Vec2 local) const;
    /// The content rectangle transformed into the parent's space (axis-aligned bounds).
    Rect boundingBox() const;

    // ---- look ------------------------------------------------------------
    /// Opacity 0..255 of this node's own drawing (not inherited by children).
    virtual void setOpacity(uint8_t o) { opacity_ = o; }
    uint8_t opacity() const { return opacity_; }
    /// Colour tint of this node's own drawing.
    virtual void setColor(Color3 c) { color_ = c; }
    Color3 color() const { return color_; }
    /// An invisible node draws nothing, nor do its children.
    void setVisible(bool v) { visible_ = v; }
    bool isVisible() const { return visible_; }
    /// True when this node and all its ancestors are visible.
    bool isVisibleInTree() const;

    // ---- life in the running scene ---------------------------------------
    /// True while the node is part of the running scene.
    bool isRunning() const { return running_; }
    /// The scene this node is attached to (walks up), or nullptr.
    Scene* scene() const;
    /// Called when the node enters the running scene (override and call the base).
    virtual void onEnter();
    /// Called when the node leaves the running scene (override and call the base).
    virtual void onExit();
    /// Stops every action and timer of this node and its subtree, removes their
    /// event listeners and their physics bodies from the world.
    virtual void cleanup();
    /// Called, parents before their children, on every node of the running
    /// scene (and of one about to replace it) when the design size changes
    /// from `from` to `to` because the frame was resized. A node that laid
    /// itself out for the window lays itself out again here; the default
    /// does nothing.
    virtual void designSizeChanged(Size from, Size to);

    // ---- actions -----------------------------------------------------------
    /// Starts an action on this node; returns it. Actions only advance while the
    /// node is running.
    ActionPtr runAction(ActionPtr action);
    /// Stops one running action.
    void stopAction(const ActionPtr& action);
    /// Stops every running action of this node.
    void stopAllActions();
    /// Number of actions still running on this node.
    size_t runningActionCount() const;

    // ---- scheduler -------------------------------------------------------
    /// Runs `cb` every frame (interval 0) or every `interval` seconds, under `key`
    /// (a second schedule with the same key replaces the first).
    void schedule(const std::string& key, TimerCallback cb, float interval = 0);
    /// Runs `cb` once, `delay` seconds from now, then forgets it.
    void scheduleOnce(const std::string& key, TimerCallback cb, float delay);
    /// Cancels one scheduled callback.
    void unschedule(const std::string& key);
    /// Cancels every scheduled callback of this node (not of its children).
    void unscheduleAll();
    /// True when a callback is scheduled under `key`.
    bool isScheduled(const std::string& key) const;
    /// Freezes (true) or thaws this node and its subtree: frozen nodes keep
    /// their timers and actions but advance none of them, and go on where they
    /// were when thawed. They are still drawn and still get input.
    void setFrozen(bool frozen) { frozen_ = frozen; }
    bool isFrozen() const { return frozen_; }

    // ---- physics -----------------------------------------------------------
    /// Attaches a body; it joins the scene's physics world while the node runs.
    void setPhysicsBody(std::shared_ptr<PhysicsBody> body);
    PhysicsBody* physicsBody() const { return body_.get(); }

    // ---- drawing and the frame loop (used by the engine) -----------------
    /// Draws this node's own content; `toWorld` maps node space to world space.
    virtual void draw(Canvas& canvas, const Affine& toWorld);
    /// Draws this subtree in z order (back to front): children with z < 0, this
    /// node, then the rest. Nodes that clip their children override it.
    virtual void visit(Canvas& canvas, const Affine& parentToWorld);
    /// Advances this node's timers and actions by dt (the director calls it for
    /// every running node with any once per frame).
    void tick(float dt);
    /// True when the node has timers or actions.
    bool hasScheduledWork() const { return !timers_.empty() || !actions_.empty(); }

protected:
    /// Called after a child was added or removed; for subclasses that lay out.
    virtual void childrenChanged() {}

private:
    struct Timer;
    struct RunningAction;
    /// Puts a new child (its order the newest) where sorting would: children
    /// stay sorted by z, then by order, without a sort per child added.
    void insertInDrawOrder(const NodePtr& child);
    void sortChildren() const;

    Node* parent_ = nullptr;
    mutable std::vector<NodePtr> children_;
    mutable bool childrenDirty_ = false;
    unsigned long long order_ = 0;  // insertion counter for ties
    int z_ = 0;
    int tag_ = -1;
    std::string name_;
    Vec2 position_;
    Vec2 anchor_;
    Size size_;
    float scaleX_ = 1, scaleY_ = 1;
    uint8_t opacity_ = 255;
    Color3 color_ = colors::white;
    bool visible_ = true;
    bool running_ = false;
    bool ignoreAnchor_ = false;
    bool frozen_ = false;
    // Shared so that a running callback's entry outlives its removal from the list.
    std::vector<std::shared_ptr<RunningAction>> actions_;
    std::vector<std::shared_ptr<Timer>> timers_;
    std::shared_ptr<PhysicsBody> body_;
    uint64_t tickPass_ = 0;  // tick passes so far (see tick)

    friend class Scene;
};

}  // namespace engine
