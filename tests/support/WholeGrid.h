#pragma once
// The stage grid builds only the rows in and next to its view; to see every
// tile a player can reach, a test scrolls it from the bottom to the top.

#include <algorithm>
#include <functional>

#include "engine/scene/ScrollView.h"
#include "screens/stages/StageLayer.h"

/// Scrolls `page`'s grid from its lowest to its highest offset in steps of
/// half the view's height, calling `visit` at every step, and puts the offset
/// back where it was.
inline void scrollThroughGrid(StageLayer& page, const std::function<void()>& visit) {
    engine::ScrollView& view = *page.scrollView();
    const engine::Vec2 before = view.contentOffset();
    const float step = view.viewSize().height / 2;
    const engine::Vec2 lowest = view.minContainerOffset();
    for (float y = lowest.y;; y = std::min(0.0f, y + step)) {
        view.setContentOffset({before.x, y});
        visit();
        if (y >= 0) break;
    }
    view.setContentOffset(before);
}
