// Level files: the header, leading-digit fields, skipped short lines and the
// text written back.

#include "stagedoc/LevelFile.h"

#include <gtest/gtest.h>

#include "stagedoc/StageRanges.h"

namespace {

TEST(LevelFileRead, BallsInFileOrderWithTheHeaderIgnored) {
    StageReading r = readLevelText("px,py,mx,my,size\r\n3,0,0,0,5\r\n1,2,-4,-5,9,extra\r\n 7 , 8,+1,3x,0");
    EXPECT_TRUE(r.ok()) << r.problems[0].message;
    // Blanks and a plus sign before the digits are accepted and reading stops at the first
    // character that is no digit, so " 7 , 8,+1,3x,0" gives 7, 8, 1, 3, 0. Of these fields only
    // "3x" counts as a loss.
    EXPECT_EQ(r.balls, (std::vector<BallDescription>{{3, 0, 0, 0, 5}, {1, 2, -4, -5, 9}, {7, 8, 1, 3, 0}}));
    EXPECT_EQ(r.ballLines, (std::vector<int>{2, 3, 4}));
    // The game reads past the sixth field and "3x"; a written file would not keep them.
    EXPECT_EQ(r.losses, (std::vector<StageProblem>{
                            {3, "ball at px 1, py 2: more than five fields (6); the game reads five"},
                            {4, "ball at px 7, py 8: field \"my\" is \"3x\", not a whole decimal number"}}));
}

TEST(LevelFileRead, AFirstLineThatDescribesABallIsNamedAsLost) {
    const StageReading r = readLevelText("3,0,0,0,5\n4,1,0,0,5\n");
    EXPECT_EQ(r.balls, (std::vector<BallDescription>{{4, 1, 0, 0, 5}}));
    ASSERT_EQ(r.losses.size(), 1u);
    EXPECT_EQ(r.losses[0].line, 1);
    EXPECT_TRUE(readLevelText("px,py,mx,my,size\n3,0,0,0,5\n").losses.empty());
    // The header comes back without its line ending, which formatLevelText takes as a separate
    // argument.
    EXPECT_EQ(levelHeaderOf("x,y\r\n1,2,3,4,5\r\n"), "x,y");
}

TEST(LevelFileRead, ShortLinesAreSkippedAndNamed) {
    struct Case {
        const char* text;
        size_t balls;
        std::vector<int> problemLines;
    } cases[] = {
        {"", 0, {}},
        {"header only", 0, {}},
        {"h\n1,0,0,0,5\n", 1, {}},      // the final "\n" ends the file
        {"h\n1,0,0,0,5\n\n", 1, {3}},   // a blank line before it does not
        {"h\n1,0,0\n2,0,0,0,5", 1, {2}},
        {"h\n1,0,0,0,5\n,,,\n\n2,1,0,0,5\n", 2, {3, 4}},
    };
    for (const Case& c : cases) {
        StageReading r = readLevelText(c.text);
        EXPECT_EQ(r.balls.size(), c.balls) << c.text;
        std::vector<int> lines;
        for (const StageProblem& p : r.problems) lines.push_back(p.line);
        EXPECT_EQ(lines, c.problemLines) << c.text;
    }
    EXPECT_NE(readLevelText("h\n1,0\n").problems.at(0).message.find("fewer than five fields"), std::string::npos);
}

TEST(LevelFileRead, FieldsWithoutANumberReadAsZeroAndAreNamed) {
    StageReading r = readLevelText("h\n4,x,0,,5\n");
    ASSERT_EQ(r.balls.size(), 1u);
    // All five fields are there, even if one is empty, so the ball is kept with zeros, unlike the
    // ball of a short line, which is dropped.
    EXPECT_EQ(r.balls[0], (BallDescription{4, 0, 0, 0, 5}));
    ASSERT_EQ(r.problems.size(), 2u);
    EXPECT_EQ(r.problems[0].line, 2);
    EXPECT_EQ(r.problems[0].message, "field \"py\" holds no number: \"x\"");
    EXPECT_EQ(r.problems[1].message, "field \"my\" holds no number: \"\"");
}

TEST(LevelFileFormat, WritesTheHeaderAndReadsBack) {
    std::vector<BallDescription> balls{{1, 0, -10, 10, 0}, {9, 8, 3, 0, 5}};
    std::string text = formatLevelText(balls);
    EXPECT_EQ(text, "px,py,mx,my,size\n1,0,-10,10,0\n9,8,3,0,5\n");
    EXPECT_EQ(readLevelText(text).balls, balls);
    // The chosen line ending is used after the header and after each ball, the last one included.
    EXPECT_EQ(formatLevelText(balls, "x", "\r\n"), "x\r\n1,0,-10,10,0\r\n9,8,3,0,5\r\n");
}

TEST(StageRanges, SharedCellsAreNamedOnTheLaterLine) {
    StageReading r = readLevelText("h\n2,3,0,0,5\n4,0,0,0,5\n2,3,1,1,5\n");
    std::vector<StageProblem> p = sharedCellProblems(r);
    ASSERT_EQ(p.size(), 1u);
    EXPECT_EQ(p[0].line, 4);
    EXPECT_EQ(p[0].message, "cell px 2, py 3 already holds the ball of line 2");
    // An empty string means no fault, and values exactly on a limit are still inside.
    EXPECT_EQ(rangeFault({9, 8, -10, 10, 9}), "");
    EXPECT_EQ(rangeFault({5, 0, 0, 0, -1}), "\"size\" is -1, outside 0 to 9");
}

}  // namespace
