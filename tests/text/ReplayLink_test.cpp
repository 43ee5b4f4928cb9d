// Replay links: written and read back exactly (the drop's x to the bit), the
// forms the hosts hand over, and every malformed link refused with a reason.

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>

#include "text/HandOver.h"
#include "text/ReplayLink.h"

TEST(ReplayLink, ReadsBackWhatItWrites) {
    const ReplayLink cases[] = {
        {12, "", 1, 320.5f, 75, "3fa2c91b", {}},
        {52, "", 0, 0.1f, 1, "00000000", {}},
        {0, "AB12CD34", 2, -3.3333333f, 600, "abcdef01", {{10, 40}, {90, 90}}},
        {1, "", 2, 639.99994f, 0, "ffffffff", {}},  // no drop
        {1'000'050, "", 1, 1e-7f, kMaxReplayLiftFrame, "12345678", {}},
    };
    for (const ReplayLink& replay : cases) {
        const std::string link = replayLinkText(replay);
        EXPECT_LT(link.size(), 80u) << link;
        EXPECT_EQ(handOverLinkProblem(link), "") << link;
        const std::optional<ReplayLink> read = readReplayHandOver(*handOverTextOfLink(link));
        ASSERT_TRUE(read) << link;
        EXPECT_EQ(*read, replay) << link;
        EXPECT_EQ(std::memcmp(&read->x, &replay.x, sizeof(float)), 0) << link;
    }
    // The page's fragment stands for the same link.
    EXPECT_EQ(linkOfFragment("replay/12_1_320.5_75_3fa2c91b"), "pomu-plus://replay/12_1_320.5_75_3fa2c91b");
}

TEST(ReplayLink, AMalformedLinkIsRefusedWithAReason) {
    const char* const links[] = {
        "pomu-plus://replay/12_1_320_75",                // a field short
        "pomu-plus://replay/12_1_320_75_3fa2c91b_1-2_x",  // a field too many
        "pomu-plus://replay/0_1_320_75_3fa2c91b",         // no stage 0
        "pomu-plus://replay/1000051_1_320_75_3fa2c91b",   // beyond every stage
        "pomu-plus://replay/AB12CD3U_1_320_75_3fa2c91b",  // not an id
        "pomu-plus://replay/12_3_320_75_3fa2c91b",        // no size 3
        "pomu-plus://replay/12_1_1e3_75_3fa2c91b",        // an exponent
        "pomu-plus://replay/12_1_nan_75_3fa2c91b",
        "pomu-plus://replay/12_1_100001_75_3fa2c91b",     // far off the field
        "pomu-plus://replay/12_1_3.2.1_75_3fa2c91b",
        "pomu-plus://replay/12_1_320_36001_3fa2c91b",     // a lift after ten minutes
        "pomu-plus://replay/12_1_320_-5_3fa2c91b",
        "pomu-plus://replay/12_1_320_75_3FA2C91",         // a short hash
        "pomu-plus://replay/12_1_320_75_3fa2c91g",
        "pomu-plus://replay/12_1_320_75_3fa2c91b_40-10",  // a pause that ends before it starts
        "pomu-plus://replay/12_1_320_75_3fa2c91b_10-40.20-50",  // pauses overlapping
        "pomu-plus://replay/12_1_320_75_3fa2c91b_",
        "pomu-plus://replay/12_1_%20320_75_3fa2c91b",     // a blank, percent-encoded
    };
    for (const char* link : links) {
        EXPECT_EQ(handOverLinkProblem(link), "a replay link that names no attempt") << link;
        EXPECT_FALSE(readReplayHandOver(*handOverTextOfLink(link))) << link;
    }
    // More than 16 pauses.
    std::string many = "pomu-plus://replay/12_1_320_75_3fa2c91b_";
    for (int i = 0; i < 17; ++i) many += (i ? "." : "") + std::to_string(i * 10) + "-" + std::to_string(i * 10 + 5);
    EXPECT_NE(handOverLinkProblem(many), "");
    EXPECT_NE(handOverLinkProblem("pomu-plus://replay/"), "");
}
