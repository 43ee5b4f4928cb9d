#pragma once
// Where a node shows on the window, and the check that it shows wholly on it.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

#include "engine/scene/Director.h"
#include "engine/scene/Node.h"

/// The rectangle (0, 0, size) of a node's own space on the window, in design units.
inline engine::Rect onWindow(const engine::Node& node, engine::Size size) {
    const engine::Vec2 a = node.convertToWorldSpace({0, 0}), b = node.convertToWorldSpace({size.width, size.height});
    return {std::min(a.x, b.x), std::min(a.y, b.y), std::abs(b.x - a.x), std::abs(b.y - a.y)};
}

/// A node's rectangle on the window, in design units.
inline engine::Rect onWindow(const engine::Node& node) { return onWindow(node, node.contentSize()); }

/// Expects `node` to lie wholly on the window.
inline void expectOnWindow(const engine::Node& node, const std::string& what) {
    const engine::Size win = engine::Director::instance().winSize();
    const engine::Rect r = onWindow(node);
    constexpr float slack = 0.01f;
    EXPECT_GE(r.origin.x, -slack) << what;
    EXPECT_LE(r.origin.x + r.size.width, win.width + slack) << what;
    EXPECT_GE(r.origin.y, -slack) << what;
    EXPECT_LE(r.origin.y + r.size.height, win.height + slack) << what;
}

/// Expects `node` (a dim layer) to cover the whole window.
inline void expectCoversWindow(const engine::Node& node, const std::string& what) {
    const engine::Size win = engine::Director::instance().winSize();
    const engine::Rect r = onWindow(node);
    EXPECT_LE(r.origin.x, 0) << what;
    EXPECT_LE(r.origin.y, 0) << what;
    EXPECT_GE(r.origin.x + r.size.width, win.width) << what;
    EXPECT_GE(r.origin.y + r.size.height, win.height) << what;
}
