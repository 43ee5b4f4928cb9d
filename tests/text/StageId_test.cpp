// Players' stage ids as typed and as links carry them.

#include <gtest/gtest.h>

#include "text/HandOver.h"
#include "text/StageId.h"

TEST(StageId, ReadAsTheServiceReadsThem) {
    struct Case {
        const char* typed;
        const char* read;  // "" when it is no id
    } cases[] = {
        {"AB12CD34", "AB12CD34"}, {"ab12cd34", "AB12CD34"}, {"ILOilo00", "110110" "00"},
        {"AB12CD3", ""},          {"AB12CD345", ""},        {"AB12CDU4", ""},  // U is not in the alphabet
        {"AB12 D34", ""},         {"", ""},                 {"AB/2CD34", ""},
    };
    for (const Case& c : cases) {
        const std::optional<std::string> read = readStageId(c.typed);
        EXPECT_EQ(read.value_or(""), c.read) << c.typed;
    }
    EXPECT_EQ(kStageIdAlphabet.size(), 32u);
}

TEST(StageId, LinksAndFragmentsOpenAPlayersStage) {
    struct Case {
        const char* link;
        const char* stage;  // the id opened, "" for none
        bool taken;
    } cases[] = {
        {"pomu-plus://stage/ab12cd34", "AB12CD34", true},
        {"pomu-plus://stage/AB12CD34/", "AB12CD34", true},
        {"pomu-plus://stage/AB12CD3", "", false},
        {"pomu-plus://stage/..%2F..%2Fx", "", false},
        {"pomu-plus://clear/3+4", "", true},  // a cleared-stage hand-over, as before
        {"pomu-plus://other/stage/AB12CD34", "", false},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(handOverLinkProblem(c.link).empty(), c.taken) << c.link;
        const std::optional<std::string> text = handOverTextOfLink(c.link);
        ASSERT_TRUE(text) << c.link;
        EXPECT_EQ(playerStageOfHandOver(*text).value_or(""), c.stage) << c.link;
    }
    EXPECT_EQ(linkOfFragment("stage/AB12CD34").value_or(""), "pomu-plus://stage/AB12CD34");
    // A cleared-stage text never opens a stage.
    EXPECT_FALSE(playerStageOfHandOver("3+4+12"));
}
