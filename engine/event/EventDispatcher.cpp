// The dispatcher: touch listeners asked front to back with claiming and
// swallowing, key listeners told in the order they were added.

#include <algorithm>
#include <map>
#include <unordered_map>

#include "engine/event/Events.h"
#include "engine/scene/Director.h"
#include "engine/scene/Node.h"

namespace engine {

namespace {

// One registration of any kind. Delivery works on copies of the shared pointers, so a callback
// that removes its own listener does not destroy the function it is running in.
struct Entry {
    int id = 0;
    bool isTouch = true;
    Node* node = nullptr;
    // Scene nodes live in shared pointers: a destroyed node is noticed even if it
    // went away on another thread without telling the dispatcher.
    std::weak_ptr<Node> weakNode;
    // Whether the node was owned by a shared pointer when the listener was added. Without this, a
    // node that never was would look destroyed from the start, because its weak pointer is empty.
    bool shared = false;
    TouchListener touch;
    KeyListener key;
    std::function<void(float)> wheel;
    std::function<void(const std::string&)> text;
    bool alive = true;

    bool nodeAlive() const { return alive && (!shared || !weakNode.expired()); }
    // nodeAlive() must come first: `node` is a plain pointer and may dangle once the node is gone.
    bool running() const { return nodeAlive() && node->isRunning(); }
};

using EntryPtr = std::shared_ptr<Entry>;

struct ActiveTouch {
    Touch touch;
    std::vector<EntryPtr> claimers;  // in claiming order, front-most first
};

/// Gives every node of the tree its place in drawing order (0 = drawn first).
void numberInDrawOrder(const Node& node, std::unordered_map<const Node*, size_t>& order) {
    const std::vector<NodePtr>& children = node.children();
    auto child = children.begin();
    // Relies on children() being sorted by localZOrder, since it stops at the first child that is
    // not negative. Under a root node, leaf children at -1, 0 and 2 get the numbers 0, 2 and 3,
    // with the root itself at 1.
    for (; child != children.end() && (*child)->localZOrder() < 0; ++child) numberInDrawOrder(**child, order);
    order.emplace(&node, order.size());
    for (; child != children.end(); ++child) numberInDrawOrder(**child, order);
}

}  // namespace

struct EventDispatcher::Impl {
    std::vector<EntryPtr> entries;
    // Only touches that somebody claimed, by touch id, from began until ended or cancelled.
    std::map<int, ActiveTouch> touches;
    int nextId = 1;

    int add(EntryPtr entry, Node& node) {
        entry->id = nextId++;
        entry->node = &node;
        entry->weakNode = node.weak_from_this();
        entry->shared = !entry->weakNode.expired();
        entries.push_back(std::move(entry));
        return entries.back()->id;
    }

    // Clears `alive` as well as erasing, because an active touch may still hold the entry among
    // its claimers.
    void prune() {
        std::erase_if(entries, [](const EntryPtr& e) {
            if (e->nodeAlive()) return false;
            e->alive = false;
            return true;
        });
    }

    /// Touch listeners of running nodes, front-most node first (listeners of
    /// one node in the order they were added).
    std::vector<EntryPtr> touchCandidates() {
        std::vector<EntryPtr> out;
        Director* director = Director::instanceIfAny();
        Scene* scene = director ? director->runningScene() : nullptr;
        if (!scene) return out;
        std::unordered_map<const Node*, size_t> order;
        numberInDrawOrder(*scene, order);
        std::vector<std::pair<size_t, EntryPtr>> ranked;
        for (const EntryPtr& e : entries) {
            if (!e->isTouch || !e->running()) continue;
            auto it = order.find(e->node);
            if (it != order.end()) ranked.emplace_back(it->second, e);
        }
        // Highest number first, as it was drawn last. The sort must be stable: numbers 2, 5, 2
        // become 5, 2, 2 with the two listeners of node 2 still in the order they were added.
        std::stable_sort(ranked.begin(), ranked.end(),
                         [](const auto& a, const auto& b) { return a.first > b.first; });
        for (auto& [rank, e] : ranked) out.push_back(std::move(e));
        return out;
    }

    void began(int id, Vec2 location) {
        // A touch id that never ended is cancelled before it starts again.
        if (touches.count(id)) moveOn(TouchPhase::Cancelled, id, touches[id].touch.location);
        ActiveTouch active;
        active.touch = Touch{id, location, location, location};
        for (const EntryPtr& e : touchCandidates()) {
            // Asked again here, since an earlier onBegan may have removed this listener or stopped
            // its node.
            if (!e->running() || !e->touch.onBegan) continue;
            Touch copy = active.touch;
            if (!e->touch.onBegan(copy)) continue;
            active.claimers.push_back(e);
            // Swallowing counts only after a claim; a listener that returned false does not get
            // here.
            if (e->touch.swallow) break;
        }
        // An unclaimed touch is not stored, so its later events end at once in moveOn().
        if (!active.claimers.empty()) touches[id] = std::move(active);
    }

    void moveOn(TouchPhase phase, int id, Vec2 location) {
        auto it = touches.find(id);
        if (it == touches.end()) return;  // nobody claimed it
        // The old location has to be saved before it is overwritten: a touch at (10, 10) moved to
        // (14, 10) ends with previous (10, 10), while start stays put.
        it->second.touch.previous = it->second.touch.location;
        it->second.touch.location = location;
        Touch touch = it->second.touch;
        // Copied, and a finished touch erased, before a handler runs: a handler may dispatch
        // touches itself, which can change the map and invalidate `it`.
        std::vector<EntryPtr> claimers = it->second.claimers;
        if (phase != TouchPhase::Moved) touches.erase(it);
        for (const EntryPtr& e : claimers) {
            if (!e->running()) continue;
            Touch copy = touch;
            const auto& handler = phase == TouchPhase::Moved   ? e->touch.onMoved
                                  : phase == TouchPhase::Ended ? e->touch.onEnded
                                                               : e->touch.onCancelled;
            if (handler) handler(copy);
        }
    }
};

EventDispatcher::EventDispatcher() : impl_(std::make_unique<Impl>()) {}

EventDispatcher::~EventDispatcher() = default;

int EventDispatcher::addTouchListener(TouchListener listener, Node& node) {
    auto entry = std::make_shared<Entry>();
    entry->isTouch = true;
    entry->touch = std::move(listener);
    return impl_->add(std::move(entry), node);
}

int EventDispatcher::addKeyListener(KeyListener listener, Node& node) {
    auto entry = std::make_shared<Entry>();
    entry->isTouch = false;
    entry->key = std::move(listener);
    return impl_->add(std::move(entry), node);
}

int EventDispatcher::addWheelListener(std::function<void(float)> onWheel, Node& node) {
    auto entry = std::make_shared<Entry>();
    entry->isTouch = false;
    entry->wheel = std::move(onWheel);
    return impl_->add(std::move(entry), node);
}

int EventDispatcher::addTextListener(std::function<void(const std::string&)> onText, Node& node) {
    auto entry = std::make_shared<Entry>();
    entry->isTouch = false;
    entry->text = std::move(onText);
    return impl_->add(std::move(entry), node);
}

void EventDispatcher::removeListener(int id) {
    std::erase_if(impl_->entries, [id](const EntryPtr& e) {
        if (e->id != id) return false;
        // Copies of the pointer held by a running dispatch or an active touch see this and skip
        // the listener.
        e->alive = false;
        return true;
    });
}

void EventDispatcher::removeListenersFor(const Node& node) {
    std::erase_if(impl_->entries, [&node](const EntryPtr& e) {
        if (e->node != &node) return false;
        e->alive = false;
        return true;
    });
}

// Entries of destroyed nodes linger until the next dispatch prunes them, so they are left out of
// the count here.
size_t EventDispatcher::listenerCount() const {
    return std::count_if(impl_->entries.begin(), impl_->entries.end(),
                         [](const EntryPtr& e) { return e->nodeAlive(); });
}

void EventDispatcher::dispatchTouch(TouchPhase phase, int id, Vec2 location) {
    impl_->prune();
    if (phase == TouchPhase::Began)
        impl_->began(id, location);
    else
        impl_->moveOn(phase, id, location);
}

void EventDispatcher::dispatchKey(KeyCode key, bool released) {
    impl_->prune();
    // Handlers may add or remove listeners, which would upset a loop over `entries` itself. With
    // the copy, an added listener hears its first key with the next event, and a removed one fails
    // running().
    std::vector<EntryPtr> listeners = impl_->entries;
    for (const EntryPtr& e : listeners) {
        if (e->isTouch || !e->running()) continue;
        const auto& handler = released ? e->key.onReleased : e->key.onPressed;
        if (handler) handler(key);
    }
}

void EventDispatcher::dispatchText(const std::string& text) {
    impl_->prune();
    std::vector<EntryPtr> listeners = impl_->entries;
    for (const EntryPtr& e : listeners)
        if (e->text && e->running()) e->text(text);
}

void EventDispatcher::dispatchWheel(float lines) {
    impl_->prune();
    std::vector<EntryPtr> listeners = impl_->entries;
    for (const EntryPtr& e : listeners)
        if (e->wheel && e->running()) e->wheel(lines);
}

}  // namespace engine
