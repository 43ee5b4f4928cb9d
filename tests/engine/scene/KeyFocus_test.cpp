// Where an arrow key takes the focus among the buttons on the screen.

#include <gtest/gtest.h>

#include "engine/scene/KeyFocus.h"

namespace {

using engine::KeyCode;
using engine::Rect;

TEST(KeyFocus, AnArrowTakesTheNearestButtonThatWayAndOnlyButtonsLyingOverItFromWithin) {
    // 0: a tile; 1: the tile below it; 2: a tab across the first tile's
    // lower edge (a grid scrolled under the tabs); 3: a banner; 4: its close
    // button, lying on the banner; 5: the tile above the first.
    const std::vector<Rect> rects{
        {17, 61, 110, 110},  {17, -63, 110, 110}, {11, 6, 150, 80},
        {300, 400, 300, 100}, {560, 460, 30, 30},  {17, 185, 110, 110},
    };
    struct Case {
        size_t from;
        KeyCode arrow;
        size_t to;
    } cases[] = {
        {0, KeyCode::Down, 1},   // the tab only overlaps the tile's edge: the tile below it is next
        {2, KeyCode::Up, 5},     // and back up: the tile it covers a part of is passed over
        {5, KeyCode::Down, 0},
        {3, KeyCode::Right, 4},  // the close button on the banner
        {3, KeyCode::Up, 4},
        {4, KeyCode::Left, 3},
        {1, KeyCode::Down, 1},   // nothing that way
        {0, KeyCode::Enter, 0},  // not an arrow
    };
    for (const Case& c : cases) EXPECT_EQ(engine::nextFocus(rects, c.from, c.arrow), c.to) << c.from << " " << int(c.arrow);
}

}  // namespace
