// Focus targets, the move of an arrow key, and the focus frame.

#include "engine/scene/KeyFocus.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "engine/scene/Canvas.h"
#include "engine/scene/Menu.h"
#include "engine/scene/Node.h"

namespace engine {

namespace {

// Depth-first walk that carries inMenu down by value, so a menu affects only its own subtree.
// Returning early at a hidden node or a disabled menu drops everything below it, even items that
// are visible and enabled themselves. An item found outside any menu is not listed, but its
// children are still searched.
void collectMenuItems(Node& node, bool inMenu, std::vector<FocusTarget>& out) {
    if (!node.isVisible()) return;
    if (auto* menu = dynamic_cast<Menu*>(&node)) {
        if (!menu->isEnabled()) return;
        inMenu = true;
    }
    auto* item = dynamic_cast<MenuItem*>(&node);
    if (item && inMenu && item->isEnabled()) {
        // The press function holds the item weakly: a list of targets kept after the item is
        // destroyed does not keep it alive, and pressing then does nothing. The node pointer
        // beside it is raw and gives no such protection.
        std::weak_ptr<Node> weak = item->weak_from_this();
        out.push_back({item, [weak] {
                           if (auto held = std::dynamic_pointer_cast<MenuItem>(weak.lock())) held->activate();
                       }, {}});
        return;  // an item's children are its looks and captions
    }
    for (const NodePtr& child : node.children()) collectMenuItems(*child, inMenu, out);
}

}  // namespace

Rect worldRect(const Node& node) {
    const Size size = node.contentSize();
    const Affine toWorld = node.nodeToWorldTransform();
    // The bounds start inside out so that the first corner sets all four. Every corner is
    // transformed because a rotated node can have its extremes at any of them: a 100 by 20 node
    // turned a quarter becomes 20 wide and 100 high.
    float minX = std::numeric_limits<float>::max(), minY = minX, maxX = -minX, maxY = -minX;
    for (Vec2 corner : {Vec2(0, 0), Vec2(size.width, 0), Vec2(0, size.height), Vec2(size.width, size.height)}) {
        Vec2 p = toWorld.apply(corner);
        minX = std::min(minX, p.x);
        maxX = std::max(maxX, p.x);
        minY = std::min(minY, p.y);
        maxY = std::max(maxY, p.y);
    }
    return Rect(minX, minY, maxX - minX, maxY - minY);
}

std::vector<FocusTarget> menuTargets(Node& root) {
    std::vector<FocusTarget> out;
    if (!root.isVisibleInTree()) return out;
    bool inMenu = false;
    // The walk below starts at root and cannot see a menu above it, so the ancestors are searched
    // first; without this, a root inside a menu would yield no items.
    for (const Node* up = root.parent(); up && !inMenu; up = up->parent()) inMenu = dynamic_cast<const Menu*>(up);
    collectMenuItems(root, inMenu, out);
    return out;
}

size_t nextFocus(const std::vector<Rect>& rects, size_t from, KeyCode arrow) {
    if (from >= rects.size()) return from;
    float ax = 0, ay = 0;  // the arrow's direction
    switch (arrow) {
        case KeyCode::Left: ax = -1; break;
        case KeyCode::Right: ax = 1; break;
        case KeyCode::Up: ay = 1; break;
        case KeyCode::Down: ay = -1; break;
        default: return from;
    }
    auto centre = [](const Rect& r) { return Vec2(r.minX() + r.size.width / 2, r.minY() + r.size.height / 2); };
    // How far `r` starts beyond `base`'s edge facing the arrow (negative: not beyond).
    auto beyond = [&](const Rect& base, const Rect& r) {
        if (ax > 0) return r.minX() - base.maxX();
        if (ax < 0) return base.minX() - r.maxX();
        if (ay > 0) return r.minY() - base.maxY();
        return base.minY() - r.maxY();
    };
    auto overlap = [](const Rect& a, const Rect& b) {
        return a.minX() < b.maxX() && b.minX() < a.maxX() && a.minY() < b.maxY() && b.minY() < a.maxY();
    };
    const Rect& base = rects[from];
    const Vec2 here = centre(base);
    size_t best = from;
    float bestScore = std::numeric_limits<float>::max();
    for (size_t i = 0; i < rects.size(); ++i) {
        const Vec2 there = centre(rects[i]);
        const float dx = there.x - here.x, dy = there.y - here.y;
        const float ahead = dx * ax + dy * ay, across = std::fabs(dx * ay - dy * ax);
        // Beyond the edge; or, for a button lying over this one or under it
        // (a close button on a banner: the centre of one on the other), its
        // centre that way. A button that only overlaps an edge (a tab over a
        // scrolled grid's last row) is beyond it or not by its edges.
        const bool lyingOver = overlap(base, rects[i]) && (base.contains(there) || rects[i].contains(here));
        const bool thatWay = beyond(base, rects[i]) > -0.5f || (lyingOver && ahead > 1);
        if (i == from || !thatWay) continue;
        const float score = ahead + 2 * across;
        if (score < bestScore) {
            bestScore = score;
            best = i;
        }
    }
    return best;
}

void drawFocusFrame(Canvas& canvas, Rect around, float thickness, Color4 color) {
    const float t = thickness, x = around.minX() - t, y = around.minY() - t;
    const float w = around.size.width + 2 * t, h = around.size.height + 2 * t;
    auto bar = [&](float bx, float by, float bw, float bh) {
        Affine at;
        at.tx = bx;
        at.ty = by;
        canvas.fillRect(Size(bw, bh), at, color);
    };
    bar(x, y, w, t);          // bottom
    bar(x, y + h - t, w, t);  // top
    // The side bars stop short of the top and bottom ones, so no corner is filled twice; a
    // translucent colour would show darker there.
    bar(x, y + t, t, h - 2 * t);          // left
    bar(x + w - t, y + t, t, h - 2 * t);  // right
}

}  // namespace engine
