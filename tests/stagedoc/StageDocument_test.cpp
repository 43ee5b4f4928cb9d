// Stage documents: reading (defaults, numbers, faults with their lines) and the
// canonical text.

#include "stagedoc/StageDocument.h"
#include "stagedoc/StageRanges.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// Runs stage documents through readStageDocument, which gives balls, problems that reject the
// document and losses that do not, then turns balls into canonical text and reads that back. The
// later tests also check lists of balls directly with stageBallProblems. Text is turned into
// numbers before the ranges are checked, so a range message shows the number that was read.
// manyBalls puts all its entries into one cell, which the reading accepts and only
// stageBallProblems reports, so the count alone decides whether such a document passes.
std::string manyBalls(int n) {
    std::string text = "{\"balls\":[";
    for (int i = 0; i < n; ++i) text += std::string(i ? "," : "") + "{\"px\":\"1\"}";
    return text + "]}";
}

TEST(StageDocumentRead, ValidDocumentsGiveTheirBalls) {
    struct Case {
        const char* text;
        std::vector<BallDescription> balls;
    } cases[] = {
        {R"({"balls":[]})", {}},
        {R"({})", {}},
        {R"({"balls":null})", {}},
        // Missing members: px, py, mx, my 0 and size 5.
        {R"({"balls":[{"px":"9","py":"8"}]})", {{9, 8, 0, 0, 5}}},
        {R"({"balls":[{"px":"1","mx":"-10","my":"10","size":"0"}]})", {{1, 0, -10, 10, 0}}},
        // Leading blanks, a sign, and trailing text after the digits.
        {R"({"balls":[{"px":" 3x","mx":" -7abc","my":"+2"}]})", {{3, 0, -7, 2, 5}}},
        // JSON numbers are read as those numbers.
        {R"({"balls":[{"px":4,"py":2.0,"mx":-3,"size":9}]})", {{4, 2, -3, 0, 9}}},
        // Two entries in one cell give two balls, in document order.
        {R"({"balls":[{"px":"2","my":"1"},{"px":"2","my":"3"}]})", {{2, 0, 0, 1, 5}, {2, 0, 0, 3, 5}}},
        // Any whitespace, member order and comments.
        {"{ \"balls\" : [\n  { \"py\" : \"1\" , \"px\" : \"5\" } // one ball\n ] }", {{5, 1, 0, 0, 5}}},
        // Only the first document counts; what follows it is ignored.
        {R"({"balls":[{"px":"1"}]} {"balls":[{"px":"9"}]})", {{1, 0, 0, 0, 5}}},
    };
    for (const Case& c : cases) {
        StageReading r = readStageDocument(c.text);
        EXPECT_TRUE(r.ok()) << c.text << ": " << (r.problems.empty() ? "" : r.problems[0].message);
        // The comparison covers order as well as values, and a missing, null or empty "balls" all
        // have to give the same empty list.
        EXPECT_EQ(r.balls, c.balls) << c.text;
    }
}

TEST(StageDocumentRead, FaultsAreNamedAndRejectTheDocument) {
    struct Case {
        // Some rows build their text at run time, so the table has to own it; a pointer would
        // outlive the temporary string it came from.
        std::string text;
        const char* fault;
    } cases[] = {
        {"", "not JSON"},
        {"{\"balls\":[", "not JSON"},
        {"[]", "not a JSON object"},
        {"\"text\"", "not a JSON object"},
        {R"({"balls":"3"})", "\"balls\" is not an array"},
        {R"({"balls":[1]})", "entry 1 of \"balls\": not an object"},
        {R"({"balls":[{"px":true}]})", "\"px\" is neither a string nor a number"},
        {R"({"balls":[{"px":"1","py":[]}]})", "\"py\" is neither a string nor a number"},
        {R"({"balls":[{"px":1.5}]})", "\"px\" is not a whole number"},
        {R"({"balls":[{"px":"0"}]})", "\"px\" is 0, outside 1 to 9"},
        {R"({"balls":[{"px":"10"}]})", "\"px\" is 10, outside 1 to 9"},
        {R"({"balls":[{"px":"1","py":"9"}]})", "\"py\" is 9, outside 0 to 8"},
        {R"({"balls":[{"px":"1","mx":"11"}]})", "\"mx\" is 11, outside -10 to 10"},
        {R"({"balls":[{"px":"1","my":"-1"}]})", "\"my\" is -1, outside 0 to 10"},
        {R"({"balls":[{"px":"1","size":"10"}]})", "\"size\" is 10, outside 0 to 9"},
        {R"({"balls":[{"px":"1","size":1e300}]})", "\"size\" is 2147483647, outside 0 to 9"},
        {R"({"balls":[{"px":"99999999999999999999"}]})", "\"px\" is 2147483647, outside 1 to 9"},
        {manyBalls(82), "\"balls\" holds 82 entries, more than 81"},
        {std::string(100000, '[') + std::string(100000, ']'), "not JSON"},
    };
    // Numbers too large for an int are held at 2147483647, whether written as 1e300 or as a long
    // digit string, and then fail the range check. A JSON number with a fraction, such as 1.5, is
    // a fault, while the string "1.9" is read as 1 and only listed as a loss.
    for (const Case& c : cases) {
        StageReading r = readStageDocument(c.text);
        // Stops before problems[0] is read from an accepted document. The text is cut to 80
        // characters because the nested row is 200000 long.
        ASSERT_FALSE(r.ok()) << c.text.substr(0, 80);
        // The fault is searched for inside the message, since a message can start with the ball it
        // concerns, as in "ball at px 12, py 0: ".
        EXPECT_NE(r.problems[0].message.find(c.fault), std::string::npos)
            << c.text.substr(0, 80) << " gave: " << r.problems[0].message;
    }
    // The limit is inclusive: 81 entries pass, and the table above rejects 82.
    EXPECT_TRUE(readStageDocument(manyBalls(81)).ok());
}

TEST(StageDocumentRead, ProblemsCarryTheLineOfTheirEntry) {
    std::string text =
        "{\"balls\":[\n"
        "  {\"px\":\"1\"},\n"
        "  {\"px\":\"12\"},\n"
        "  {\"px\":\"2\"},\n"
        "  {\"px\":\"3\",\"my\":false}\n"
        "]}\n";
    StageReading r = readStageDocument(text);
    ASSERT_EQ(r.problems.size(), 2u);
    EXPECT_EQ(r.problems[0].line, 3);
    // The ball is named by the values read for it, even the one outside its range, and the absent
    // py shows as its default 0.
    EXPECT_EQ(r.problems[0].message, "ball at px 12, py 0: \"px\" is 12, outside 1 to 9");
    EXPECT_EQ(r.problems[1].line, 5);
    EXPECT_EQ(r.ballLines, (std::vector<int>{2, 4}));

    StageReading broken = readStageDocument("{\n\"balls\": [\n  {\"px\": }\n]}");
    ASSERT_FALSE(broken.ok());
    // A syntax error carries a line too: the value missing after "px" is on the third line.
    EXPECT_EQ(broken.problems[0].line, 3);
}

TEST(StageDocumentCanonical, ExamplesByteForByte) {
    struct Case {
        const char* input;
        const char* canonical;
    } cases[] = {
        {"{ \"balls\" : [ ] }", R"({"balls":[]})"},
        {R"({"balls":[{"py":"0","px":"1"}]})", R"({"balls":[{"mx":"0","my":"0","px":"1","py":"0"}]})"},
        {R"({"balls":[{"px":"2","py":"1","mx":"10","my":"10"},{"my":"6","mx":"-3","py":"8","px":"2"}]})",
         R"({"balls":[{"mx":"-3","my":"6","px":"2","py":"8"},{"mx":"10","my":"10","px":"2","py":"1"}]})"},
        // Columns left to right, and sizes other than 5 keep their member.
        {R"({"balls":[{"px":"9","size":"5"},{"px":"3","py":"2","size":"1"},{"px":"3","py":"7"}]})",
         R"({"balls":[{"mx":"0","my":"0","px":"3","py":"7"},{"mx":"0","my":"0","px":"3","py":"2","size":"1"},)"
         R"({"mx":"0","my":"0","px":"9","py":"0"}]})"},
    };
    for (const Case& c : cases) {
        StageReading r = readStageDocument(c.input);
        ASSERT_TRUE(r.ok()) << c.input;
        // Within a column the higher py comes first: in the last row the ball at 3,7 is written
        // before the one at 3,2, and 9,0 follows. Members stand in the order mx, my, px, py, size,
        // with their values as strings. Size 5 can be left out because reading fills it in again.
        std::string canonical = canonicalStageDocument(r.balls);
        EXPECT_EQ(canonical, c.canonical);
        // The canonical text reads back to itself.
        EXPECT_EQ(canonicalStageDocument(readStageDocument(canonical).balls), canonical);
    }
    // With no balls the text is {"balls":[]}, which is 12 characters with no blank or line break
    // at the end.
    EXPECT_EQ(canonicalStageDocument({}).size(), 12u);
}

}  // namespace

TEST(StageDocumentBalls, EveryProblemIsOnTheBallItConcerns) {
    // Values on the limits raise no problem: 9, 8, -10, 10 and size 0 all pass.
    EXPECT_TRUE(stageBallProblems({{1, 0, 0, 0, 5}, {9, 8, -10, 10, 0}}).empty());
    const std::vector<BallProblem> problems =
        stageBallProblems({{3, 0, 0, 0, 5}, {4, 1, 0, -3, 5}, {3, 0, 2, 2, 5}, {0, 9, 0, 0, 10}});
    // The number is the ball's index in the list, counted from 0, not a line. Ball 2 is named
    // because it stands at 3,0 like ball 0, and its different movement does not matter. Ball 3 has
    // px, py and size all outside, yet gives one problem.
    const std::vector<BallProblem> expected{
        {1, "\"my\" is -3, outside 0 to 10"},
        {2, "cell px 3, py 0 already holds another ball"},
        {3, "\"px\" is 0, outside 1 to 9"},  // the first value outside only
    };
    EXPECT_EQ(problems, expected);

    // The 82nd ball is one too many, wherever it stands.
    std::vector<BallDescription> full;
    // Nine columns of nine rows fill each cell once, which makes exactly 81 balls without a shared
    // cell. A further ball with valid px and py therefore has to land on a taken cell.
    for (int px = 1; px <= 9; ++px)
        for (int py = 0; py <= 8; ++py) full.push_back({px, py, 0, 0, 5});
    EXPECT_TRUE(stageBallProblems(full).empty());
    full.push_back({5, 5, 0, 0, 5});
    const std::vector<BallProblem> past = stageBallProblems(full);
    // The 82nd ball has index 81 and gets two problems, first for the count and then for standing
    // at 5,5, which is already taken. The 81 balls before it stay free of problems.
    ASSERT_EQ(past.size(), 2u);
    EXPECT_EQ(past[0], (BallProblem{81, "more than 81 balls"}));
    EXPECT_EQ(past[1].ball, 81u);

    // A level file's own ranges take the slow and the still balls of the built-in stages.
    EXPECT_TRUE(stageBallProblems({{5, 0, 0, -4, 5}, {4, 0, 0, -10, 5}}, kLevelRanges).empty());
    // With kLevelRanges my runs from -10 instead of 0, so -4 and -10 pass above and -11 is the
    // first value outside. The ranges used when none are passed would turn down all three.
    EXPECT_EQ(stageBallProblems({{5, 0, 0, -11, 5}}, kLevelRanges),
              (std::vector<BallProblem>{{0, "\"my\" is -11, outside -10 to 10"}}));
}

TEST(StageDocumentRead, WhatAWrittenStageWouldLoseIsListedButTheGameReadsPastIt) {
    struct Case {
        const char* text;
        int line;
        const char* loss;
    } cases[] = {
        {R"({"json":"{\"balls\":[]}","error":0})", 1,
         "a stage server's reply, not a stage document: its \"json\" member holds the document"},
        {"{\n\"Balls\":[{\"px\":\"1\"}]}", 1, "no \"balls\" member: this is no stage document"},
        {R"({"balls":[],"title":"mine"})", 1, "unknown member \"title\""},
        {"{\"balls\":[\n{\"px\":\"3\",\"sise\":\"2\"}]}", 2, "ball at px 3, py 0: unknown member \"sise\""},
        {R"({"balls":[{"px":"1.9"}]})", 1, "ball at px 1, py 0: \"px\" is \"1.9\", not a whole decimal number"},
        {R"({"balls":[{"px":"5abc"}]})", 1, "ball at px 5, py 0: \"px\" is \"5abc\", not a whole decimal number"},
        {R"({"balls":[{"px":"1","my":"2e5"}]})", 1, "ball at px 1, py 0: \"my\" is \"2e5\", not a whole decimal number"},
        {R"({"balls":[{"px":"1","mx":"0x3"}]})", 1, "ball at px 1, py 0: \"mx\" is \"0x3\", not a whole decimal number"},
        {R"({"balls":[{"px":" 3"}]})", 1, "ball at px 3, py 0: \"px\" is \" 3\", not a whole decimal number"},
        {"{\"balls\":[]}\n{\"balls\":[]}", 2, "text after the closing brace of the document"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        const StageReading r = readStageDocument(c.text);
        EXPECT_TRUE(r.ok()) << "the game plays it as it always did";
        ASSERT_FALSE(r.losses.empty());
        // Only the first loss is compared, but its line and its whole message have to match
        // exactly.
        EXPECT_EQ(r.losses[0], (StageProblem{c.line, c.loss}));
    }
    // A sign in front of the digits is no loss, as "+2" and "-7" are still whole decimal numbers,
    // whereas the leading blank in " 3" above is one.
    EXPECT_TRUE(readStageDocument(R"({"balls":[{"mx":"-7","my":"+2","px":"9","py":"8","size":"0"}]})").losses.empty());
}
