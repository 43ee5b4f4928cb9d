#pragma once
// Moving a focus between buttons with the arrow keys.
//
// A screen lists what can take the focus as FocusTargets: a node, what Enter
// does to it, and what to do when the focus arrives (scroll it into view).
// nextFocus picks where an arrow key goes; menuTargets lists the buttons of
// the menus under a node; drawFocusFrame draws the frame that shows the focus.

#include <cstddef>
#include <functional>
#include <vector>

#include "engine/base/Color.h"
#include "engine/base/Geometry.h"
#include "engine/event/Events.h"

namespace engine {

class Canvas;
class Node;

/// Something the arrow keys can focus.
struct FocusTarget {
    Node* node = nullptr;            ///< where it is on the screen (its content rectangle)
    std::function<void()> press;     ///< what Enter on it does
    std::function<void()> reveal;    ///< called when the focus comes to it; may be empty
};

/// The content rectangle of `node` in world space (axis-aligned bounds).
Rect worldRect(const Node& node);

/// The visible, enabled items of the visible, enabled menus in the subtree of
/// `root` (root included), in drawing order; pressing one activates it. None
/// when `root` is not visible in its tree.
std::vector<FocusTarget> menuTargets(Node& root);

/// Where `arrow` (Left, Right, Up or Down) takes the focus from `rects[from]`:
/// among the rectangles that start beyond its edge facing the arrow (or that
/// lie over or under it, the centre of one on the other, with their centre
/// more than one unit that way), the one whose
/// centre is nearest, distance across the arrow counting double; `from` itself
/// when none lies that way or the key is no arrow.
size_t nextFocus(const std::vector<Rect>& rects, size_t from, KeyCode arrow);

/// Draws a frame `thickness` units wide just outside the world rectangle `around`.
void drawFocusFrame(Canvas& canvas, Rect around, float thickness, Color4 color);

}  // namespace engine
