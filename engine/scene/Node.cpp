// The scene-graph node: hierarchy, transforms, running state, actions and timers.

#include "engine/scene/Node.h"

#include <algorithm>
#include <atomic>
#include <cmath>

#include "engine/action/Action.h"
#include "engine/base/Log.h"
#include "engine/event/Events.h"
#include "engine/physics/Physics.h"
#include "engine/scene/Director.h"
#include "engine/scene/FrameStamp.h"
#include "engine/scene/Scene.h"

namespace engine {

namespace {

/// Insertion counter: equal z keeps the order children were added (or re-ordered) in.
unsigned long long nextOrder() {
    // Each thread counts on its own, so the numbers give an order only among nodes numbered on the
    // same thread.
    thread_local unsigned long long counter = 0;
    return ++counter;
}

/// Comparing accumulated frame time with a due time allows for rounding.
constexpr double kTimeTolerance = 1e-6;

/// Every node alive in the process; tools run games on worker threads, hence atomic.
std::atomic<long long> liveNodes{0};

}  // namespace

// A scheduled callback and its clock. Timers are held by shared pointer so that tick can keep one
// alive while its callback unschedules it; active then tells that it has left the list.
struct Node::Timer {
    std::string key;
    TimerCallback callback;
    double interval = 0;  // seconds between runs (0: every frame); the delay for a one-shot
    bool once = false;
    double accumulated = 0;
    uint64_t stamp = 0;
    uint64_t pass = 0;  // the last tick pass that saw it (or the one it was started in)
    bool active = true;
};

struct Node::RunningAction {
    ActionPtr action;
    uint64_t stamp = 0;
    uint64_t pass = 0;  // as Timer::pass
    bool active = true;
};

Node::Node() { liveNodes.fetch_add(1, std::memory_order_relaxed); }

// Children may outlive this node through other owners, so their raw parent pointers are cleared.
// The body is likewise taken out of its world and loses its link back to the node.
Node::~Node() {
    liveNodes.fetch_sub(1, std::memory_order_relaxed);
    if (Director* director = Director::instanceIfAny()) director->eventDispatcher().removeListenersFor(*this);
    if (body_) {
        body_->removeFromWorld();
        body_->node_ = nullptr;
    }
    for (const NodePtr& child : children_) child->parent_ = nullptr;
}

std::shared_ptr<Node> Node::create() { return std::make_shared<Node>(); }

long long Node::liveCount() { return liveNodes.load(std::memory_order_relaxed); }

// ---- hierarchy --------------------------------------------------------------

void Node::addChild(NodePtr child, int z) {
    if (!child) {
        logLine("Node: addChild with no child ignored");
        return;
    }
    // The walk starts at this node, so it rejects adding a node to itself as well as to a
    // descendant. A cycle would make the loops that follow parent_ endless.
    for (const Node* up = this; up; up = up->parent_) {
        if (up == child.get()) {
            logLine("Node: a node cannot be added below itself");
            return;
        }
    }
    // Moving a child from another parent skips cleanup, so its actions, timers and listeners
    // survive the move.
    if (child->parent_) child->removeFromParent(false);
    child->parent_ = this;
    child->z_ = z;
    child->order_ = nextOrder();
    insertInDrawOrder(child);
    // The child is linked before it enters, because onEnter climbs the parent chain to find the
    // scene's physics world.
    if (running_) child->onEnter();
    childrenChanged();
}

void Node::addChild(NodePtr child, int z, int tag) {
    if (child) child->setTag(tag);
    addChild(std::move(child), z);
}

void Node::removeChild(const NodePtr& child, bool cleanup) {
    if (!child || child->parent_ != this) return;
    NodePtr keep = child;  // the caller's pointer may be the one being erased
    // The child exits and is cleaned up while still linked to its parent. Its position is looked
    // up only afterwards, since those calls may change the list.
    if (keep->running_) keep->onExit();
    if (cleanup) keep->cleanup();
    auto it = std::find(children_.begin(), children_.end(), keep);
    if (it != children_.end()) children_.erase(it);
    keep->parent_ = nullptr;
    childrenChanged();
}

void Node::removeChildByTag(int tag, bool cleanup) {
    if (NodePtr child = childByTag(tag)) removeChild(child, cleanup);
}

void Node::removeAllChildren(bool cleanup) {
    // The list is emptied before any child is told to exit. Children added to this node by those
    // calls go into the fresh list and are not removed with the old ones.
    std::vector<NodePtr> removed = std::move(children_);
    children_.clear();
    for (const NodePtr& child : removed) {
        if (child->running_) child->onExit();
        if (cleanup) child->cleanup();
        child->parent_ = nullptr;
    }
    childrenChanged();
}

void Node::removeFromParent(bool cleanup) {
    if (!parent_) return;
    // A node not owned by a shared pointer, or one already being destroyed, yields null here and
    // stays where it is.
    std::shared_ptr<Node> keep = weak_from_this().lock();
    if (keep) parent_->removeChild(keep, cleanup);
}

NodePtr Node::childByTag(int tag) const {
    for (const NodePtr& child : children())
        if (child->tag_ == tag) return child;
    return nullptr;
}

// Sorting waits until the list is read, so many z-order changes in a row cost one sort.
const std::vector<NodePtr>& Node::children() const {
    if (childrenDirty_) sortChildren();
    return children_;
}

void Node::insertInDrawOrder(const NodePtr& child) {
    // The newest child comes last among those of its z-order, so a list in
    // order stays in order: after the last child whose z is not above its own.
    // Children added in z-order (the usual case: many of one z) go to the end.
    if (childrenDirty_ || children_.empty() || children_.back()->z_ <= child->z_) {
        children_.push_back(child);
        return;
    }
    // For z-orders 0, 0, 5 a new child of z 0 goes before the 5, after both existing zeros.
    auto at = std::upper_bound(children_.begin(), children_.end(), child->z_,
                               [](int z, const NodePtr& other) { return z < other->z_; });
    children_.insert(at, child);
}

void Node::sortChildren() const {
    std::sort(children_.begin(), children_.end(), [](const NodePtr& a, const NodePtr& b) {
        // std::sort does not keep equal elements in place, so the insertion order breaks ties
        // between equal z.
        return a->z_ != b->z_ ? a->z_ < b->z_ : a->order_ < b->order_;
    });
    childrenDirty_ = false;
}

void Node::setLocalZOrder(int z) {
    z_ = z;
    // A fresh number puts the node last among siblings of its new z, even when z has not changed.
    // The parent's list is only marked here, not reordered, so a walk over it is not disturbed.
    order_ = nextOrder();
    if (parent_) parent_->childrenDirty_ = true;
}

void Node::designSizeChanged(Size, Size) {}

// ---- transform ----------------------------------------------------------------

void Node::setPosition(Vec2 p) { position_ = p; }

void Node::setAnchorPoint(Vec2 a) { anchor_ = a; }

void Node::setContentSize(Size s) { size_ = s; }

// Scales about the anchor and places the anchor at the position. A 100 by 50 node with anchor
// (0.5, 0.5), scale 2 and position (200, 100) has its lower left at (200 - 2 * 50, 100 - 2 * 25) =
// (100, 50). With ignoreAnchor_ the position names the unscaled lower left corner instead, while
// scaling still goes about the anchor.
Affine Node::nodeToParentTransform() const {
    const float ax = anchor_.x * size_.width, ay = anchor_.y * size_.height;
    // translate(pos) * [translate(anchor)] * scale * translate(-anchor)
    Vec2 origin = ignoreAnchor_ ? position_ + Vec2(ax, ay) : position_;
    return {scaleX_, 0, 0, scaleY_, origin.x - scaleX_ * ax, origin.y - scaleY_ * ay};
}

Affine Node::nodeToWorldTransform() const {
    Affine t = nodeToParentTransform();
    // Each ancestor multiplies from the left, so a point passes through the node's own transform
    // first and the root's last.
    for (const Node* up = parent_; up; up = up->parent_) t = up->nodeToParentTransform() * t;
    return t;
}

Vec2 Node::convertToNodeSpace(Vec2 world) const { return nodeToWorldTransform().inverse().apply(world); }

Vec2 Node::convertToWorldSpace(Vec2 local) const { return nodeToWorldTransform().apply(local); }

Rect Node::boundingBox() const {
    Affine t = nodeToParentTransform();
    Vec2 corners[4] = {t.apply({0, 0}), t.apply({size_.width, 0}), t.apply({0, size_.height}),
                       t.apply({size_.width, size_.height})};
    // Minimum and maximum are taken over the corners because a negative scale swaps them: width
    // 100 at scale -1 from the origin spans -100 to 0, and the result still has a width of 100.
    float minX = corners[0].x, maxX = minX, minY = corners[0].y, maxY = minY;
    for (const Vec2& c : corners) {
        minX = std::min(minX, c.x);
        maxX = std::max(maxX, c.x);
        minY = std::min(minY, c.y);
        maxY = std::max(maxY, c.y);
    }
    return Rect(minX, minY, maxX - minX, maxY - minY);
}

// Only the visible flags are checked, so a node outside a running scene can count as visible too.
bool Node::isVisibleInTree() const {
    for (const Node* n = this; n; n = n->parent_)
        if (!n->visible_) return false;
    return true;
}

// ---- life in the running scene --------------------------------------------------

Scene* Node::scene() const {
    const Node* top = this;
    while (top->parent_) top = top->parent_;
    // The result is null when the topmost node is not a Scene, as for a detached subtree.
    return const_cast<Scene*>(dynamic_cast<const Scene*>(top));
}

void Node::onEnter() {
    running_ = true;
    if (body_) {
        Scene* s = scene();
        if (PhysicsWorld* world = s ? s->physicsWorld() : nullptr) world->addBody(*body_);
    }
    // Entering children may change the list, so a copy is walked. A child added to this running
    // node has already entered through addChild, and one removed has another parent; the test
    // skips both.
    std::vector<NodePtr> snapshot = children();
    for (const NodePtr& child : snapshot)
        if (child->parent_ == this && !child->running_) child->onEnter();
}

// Children exit before this node stops running, the reverse of onEnter. Actions, timers and
// listeners are kept, and only cleanup drops them.
void Node::onExit() {
    std::vector<NodePtr> snapshot = children();
    for (const NodePtr& child : snapshot)
        if (child->parent_ == this && child->running_) child->onExit();
    running_ = false;
    if (body_) body_->removeFromWorld();
}

// Works through the whole subtree, whether it is running or not. The node keeps its children and
// its body, but the body leaves the world until it is added again.
void Node::cleanup() {
    stopAllActions();
    unscheduleAll();
    if (Director* director = Director::instanceIfAny()) director->eventDispatcher().removeListenersFor(*this);
    if (body_) body_->removeFromWorld();
    std::vector<NodePtr> snapshot = children();
    for (const NodePtr& child : snapshot) child->cleanup();
}

// ---- actions ------------------------------------------------------------------

ActionPtr Node::runAction(ActionPtr action) {
    if (!action) return action;
    action->start(*this);
    auto slot = std::make_shared<RunningAction>();
    slot->action = action;
    slot->stamp = framestamp::now();
    // Inside a tick this equals the current pass, so the action waits for the next one; outside a
    // tick it is an older number, and the next tick may step it.
    slot->pass = tickPass_;
    actions_.push_back(std::move(slot));
    return action;
}

void Node::stopAction(const ActionPtr& action) {
    for (auto it = actions_.begin(); it != actions_.end(); ++it) {
        if ((*it)->action == action) {
            (*it)->active = false;
            actions_.erase(it);
            return;
        }
    }
}

void Node::stopAllActions() {
    // A tick in progress may still hold one of these slots, and the flag tells it that the slot is
    // no longer in the list.
    for (const auto& slot : actions_) slot->active = false;
    actions_.clear();
}

size_t Node::runningActionCount() const { return actions_.size(); }

// ---- scheduler ------------------------------------------------------------------

void Node::schedule(const std::string& key, TimerCallback cb, float interval) {
    // A key names at most one timer per node, so scheduling it again replaces the old callback and
    // starts its time from zero.
    unschedule(key);
    auto timer = std::make_shared<Timer>();
    timer->key = key;
    timer->callback = std::move(cb);
    timer->interval = std::max(0.0f, interval);
    timer->stamp = framestamp::now();
    timer->pass = tickPass_;
    timers_.push_back(std::move(timer));
}

void Node::scheduleOnce(const std::string& key, TimerCallback cb, float delay) {
    schedule(key, std::move(cb), delay);
    // schedule has just appended the timer, so the last entry is the new one.
    timers_.back()->once = true;
}

void Node::unschedule(const std::string& key) {
    for (auto it = timers_.begin(); it != timers_.end(); ++it) {
        if ((*it)->key == key) {
            (*it)->active = false;
            timers_.erase(it);
            return;
        }
    }
}

void Node::unscheduleAll() {
    for (const auto& timer : timers_) timer->active = false;
    timers_.clear();
}

bool Node::isScheduled(const std::string& key) const {
    return std::any_of(timers_.begin(), timers_.end(), [&](const auto& t) { return t->key == key; });
}

// ---- physics --------------------------------------------------------------------

void Node::setPhysicsBody(std::shared_ptr<PhysicsBody> body) {
    if (body_) {
        body_->removeFromWorld();
        body_->node_ = nullptr;
    }
    body_ = std::move(body);
    if (!body_) return;
    // A body belongs to one node at a time. Its former owner gives it up first, which also clears
    // the link back, so node_ must be set after this call.
    if (body_->node_ && body_->node_ != this) body_->node_->setPhysicsBody(nullptr);
    body_->node_ = this;
    if (running_) {
        Scene* s = scene();
        if (PhysicsWorld* world = s ? s->physicsWorld() : nullptr) world->addBody(*body_);
    }
}

// ---- drawing and the frame loop ----------------------------------------------------

void Node::draw(Canvas&, const Affine&) {}

void Node::visit(Canvas& canvas, const Affine& parentToWorld) {
    if (!visible_) return;
    Affine toWorld = parentToWorld * nodeToParentTransform();
    // The shared pointers in the copy keep children alive and the iteration valid if drawing
    // changes the list.
    std::vector<NodePtr> snapshot = children();
    auto child = snapshot.begin();
    // Children with negative z are drawn behind this node's own content, the others over it. The
    // split relies on children() returning them sorted by z.
    for (; child != snapshot.end() && (*child)->z_ < 0; ++child) (*child)->visit(canvas, toWorld);
    draw(canvas, toWorld);
    for (; child != snapshot.end(); ++child) (*child)->visit(canvas, toWorld);
}

void Node::tick(float dt) {
    if (timers_.empty() && actions_.empty()) return;  // most nodes: nothing to run
    std::shared_ptr<Node> keep = weak_from_this().lock();  // a callback may remove this node
    // Timers and actions started during this pass carry its number and wait for
    // the next; the lists are walked in place (no copy a frame), and walked again
    // from the start, past the ones already seen, whenever a callback changed them.
    const uint64_t pass = ++tickPass_;

    for (size_t i = 0; i < timers_.size(); ++i) {
        Timer& timer = *timers_[i];
        if (timer.pass == pass) continue;
        timer.pass = pass;
        if (!timer.active || !framestamp::mayAdvance(timer.stamp)) continue;
        timer.accumulated += dt;
        // A one-shot with zero delay is not an every-frame timer: it goes through the branch below
        // and is removed when it runs.
        const bool everyFrame = timer.interval <= 0 && !timer.once;
        if (!everyFrame && timer.accumulated + kTimeTolerance < timer.interval) continue;
        std::shared_ptr<Timer> running = timers_[i];  // the callback may unschedule it
        float elapsed = dt;
        if (!everyFrame) {
            elapsed = static_cast<float>(timer.accumulated);
            if (timer.once) {
                // Removing the one-shot before its callback lets the callback schedule the same
                // key again without the new timer being removed.
                unschedule(timer.key);
            } else {
                // The remainder carries over to keep the average rate. With an interval of 0.5, an
                // accumulated 0.6 leaves 0.1, while 1.7 runs once with 1.7 as elapsed, drops to
                // 1.2 and then to 0.2.
                timer.accumulated -= timer.interval;
                // At most one run per frame: a backlog longer than an interval is dropped.
                if (timer.accumulated >= timer.interval)
                    timer.accumulated = std::fmod(timer.accumulated, timer.interval);
            }
        }
        running->callback(elapsed);
        // The loop's increment wraps this value to 0. Entries already seen carry the current pass
        // number, so walking again does not run them twice.
        if (i >= timers_.size() || timers_[i] != running) i = size_t(-1);  // changed: walk again
    }

    for (size_t i = 0; i < actions_.size(); ++i) {
        RunningAction& slot = *actions_[i];
        if (slot.pass == pass) continue;
        slot.pass = pass;
        if (!slot.active || !framestamp::mayAdvance(slot.stamp)) continue;
        std::shared_ptr<RunningAction> running = actions_[i];  // the step may stop it
        running->action->step(dt);
        // A step may stop its own action, which has then already left the list. Otherwise it is
        // searched for again, since the step may have shifted its index.
        if (running->active && running->action->isDone()) {
            running->active = false;
            actions_.erase(std::find(actions_.begin(), actions_.end(), running));
        }
        if (i >= actions_.size() || actions_[i] != running) i = size_t(-1);  // changed: walk again
    }
}

}  // namespace engine
