// What opens what, on the pure rules alone: the open rows, the additional
// grid, and the next stage a result offers (asking the host only when it decides).

#include <gtest/gtest.h>

#include <climits>

#include "play/Progress.h"

namespace {

// Four clears in a row of five open the next one: 6, 7, 8 and 10 open row 3, while 6, 7 and 10 do
// not. A lone INT_MAX still opens its own row, 429496730, so the rounding must not overflow.
TEST(Progress, OpenRows) {
    struct Case {
        std::vector<int> cleared;
        int rows;
    } cases[] = {
        {{}, 1},
        {{1, 2, 3}, 1},
        {{1, 2, 3, 4}, 2},
        {{1, 2, 3, 4, 5}, 2},
        {{1, 2, 3, 4, 5, 6, 7, 8, 10}, 3},
        {{1, 2, 3, 4, 5, 6, 7, 10}, 2},
        {{INT_MAX}, INT_MAX / 5 + 1},
    };
    for (const Case& c : cases) EXPECT_EQ(progress::openRows(c.cleared), c.rows) << ::testing::PrintToString(c.cleared);
}

TEST(Progress, AdditionalGridIsWanted) {
    std::vector<int> fifty;
    // Wraps after 40, so the fifty entries hold only stages 1 to 40, with 2 to 11 twice: the count
    // alone is enough.
    for (int i = 1; i <= 50; ++i) fifty.push_back(i % 40 + 1);
    EXPECT_TRUE(progress::wantsAdditional(fifty));
    EXPECT_TRUE(progress::wantsAdditional({46, 47, 48, 49}));
    // 45 ends the row before, leaving three clears in 46 to 50, one short.
    EXPECT_FALSE(progress::wantsAdditional({45, 47, 48, 49}));
}

// The finished stage counts too: 10 with 6, 7 and 9 makes four, but with 6, 6, 6 and 7 only three,
// as repeats count once.
TEST(Progress, NextStageOffered) {
    struct Case {
        int stage;
        std::vector<int> cleared;
        int lastStage;
        bool sibling;
        bool next;
        bool askedHost;
    } cases[] = {
        {7, {}, 50, false, true, false},
        {10, {6, 7}, 50, false, false, false},
        {10, {6, 7, 9}, 50, false, true, false},
        {10, {6, 6, 6, 7}, 50, false, false, false},
        {30, {26, 27}, 50, true, false, false},
        {30, {26, 27, 28, 29}, 50, false, false, true},
        {30, {26, 27, 28, 29}, 50, true, true, true},
        {50, {46, 47, 48, 49}, 50, false, false, false},
        {50, {46, 47, 48, 49}, 53, false, true, false},
        {52, {}, 53, false, true, false},
        {53, {}, 53, false, false, false},
    };
    for (const Case& c : cases) {
        bool asked = false;
        // The callback records that it ran, so a right answer reached through a needless question
        // still fails.
        const bool next = progress::offersNext(c.stage, c.cleared, [&] { asked = true; return c.sibling; }, c.lastStage);
        EXPECT_EQ(next, c.next) << "stage " << c.stage;
        EXPECT_EQ(asked, c.askedHost) << "stage " << c.stage;
    }
}

}  // namespace
