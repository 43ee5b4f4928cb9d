// The menu's tabs on a phone and on a wide window: however many pages there
// are (up to seven), every tab lies on the window in one row, apart from the others, at
// least 44 CSS pixels each way, its caption at least 12 pixels high in each
// of the four languages.

#include <gtest/gtest.h>

#include "screens/menu/MenuLayer.h"
#include "support/MenuOnWindow.h"

namespace {

/// The windows the pages must fit, in CSS pixels (a page at a device pixel ratio of 1).
const engine::Size kWindows[] = {{390, 844}, {1280, 720}, {360, 640}};

/// The field units the window of `pixels` spans, as the menu lays it out.
engine::Size fieldUnits(engine::Size pixels) {
    const float high = 640 * pixels.height / pixels.width;  // design units
    const float scale = std::min(1.0f, high / 1136);
    return {640 / scale, high / scale};
}

TEST(MenuTabs, UpToSevenTabsStandApartOnTheWindowAndBigEnoughForAThumb) {
    for (const engine::Size pixels : kWindows) {
        const engine::Size window = fieldUnits(pixels);
        // CSS pixels per field unit.
        const float px = pixels.width / window.width;
        for (size_t count = 1; count <= 7; ++count) {
            const std::vector<engine::Vec2> places = MenuLayer::tabPlaces(count, window);
            ASSERT_EQ(places.size(), count);
            const std::string where = std::to_string(int(pixels.width)) + "x" + std::to_string(int(pixels.height)) +
                                      ", " + std::to_string(count) + " tabs";
            const float width = MenuLayer::tabWidth(count, window);
            EXPECT_GE(width * px, 44) << where;
            EXPECT_GE(MenuLayer::kTabHeight * px, 44) << where;
            for (size_t i = 0; i < count; ++i) {
                const engine::Vec2 p = places[i];
                EXPECT_LE(std::abs(p.x) + width / 2, window.width / 2) << where << " tab " << i;
                EXPECT_GE(p.y - MenuLayer::kTabHeight / 2, -window.height / 2) << where << " tab " << i;
                // One row along the bottom: no higher over the field than one
                // tab, so the pages' lowest buttons stay clear.
                EXPECT_LE(p.y + MenuLayer::kTabHeight / 2, -568 + MenuLayer::kTabHeight + 20) << where;
                for (size_t j = 0; j < i; ++j) {
                    const bool apart = std::abs(p.x - places[j].x) >= width ||
                                       std::abs(p.y - places[j].y) >= MenuLayer::kTabHeight;
                    EXPECT_TRUE(apart) << where << ": tabs " << j << " and " << i;
                }
            }
        }
    }
}

TEST(MenuTabs, TheMenusTabsAndCaptionsAreLegibleInEveryLanguage) {
    for (const engine::Size pixels : kWindows) {
        for (const char* language : {"en", "ja", "ko", "zh"}) {
            withMenuOn(pixels, language, [&](MenuLayer& menu, float px) {
                const std::string where = std::string(language) + " " + std::to_string(int(pixels.width)) + "x" +
                                          std::to_string(int(pixels.height));
                std::vector<engine::Rect> seen;
                for (size_t i = 0; menu.tab(i); ++i) {
                    const engine::MenuItem& tab = *menu.tab(i);
                    expectThumbSized(tab, px, where + " tab " + std::to_string(i));
                    const engine::Rect r = onWindow(tab);
                    for (const engine::Rect& other : seen) {
                        const bool apart = r.origin.x >= other.origin.x + other.size.width - 0.01f ||
                                           other.origin.x >= r.origin.x + r.size.width - 0.01f ||
                                           r.origin.y >= other.origin.y + other.size.height - 0.01f ||
                                           other.origin.y >= r.origin.y + r.size.height - 0.01f;
                        EXPECT_TRUE(apart) << where << " tab " << i;
                    }
                    seen.push_back(r);
                }
                EXPECT_GE(seen.size(), 4u) << where;
            });
        }
    }
}

}  // namespace
