// pomu-stages as a program: check, canon, convert, sim and soak on small fixture
// files, with their output and exit statuses.

#include <gtest/gtest.h>
#include <json/json.h>
#include <sys/wait.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <regex>
#include <sstream>
#include <string>

namespace {

// Every run changes into this folder first, so the cases name their files without a path and the
// expected messages begin with the bare file name.
const std::string kFixtures = std::string(POMU_TEST_FIXTURES) + "/stagedoc/";

// One finished run. A status of -1 means the program did not exit normally; no test expects it, so
// such a run fails its status check.
struct ToolRun {
    int status = -1;
    std::string out, err;
};

// A file that cannot be opened reads as an empty string, the same as an empty file, so the exit
// status has to tell the two apart.
std::string slurp(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

// Runs pomu-stages with `args` (already shell-safe) in the fixture folder.
ToolRun tool(const std::string& args) {
    // The process id keeps test processes running side by side from overwriting each other's
    // output. Within one process the runs follow one another and reuse the same two names.
    const std::string base = (std::filesystem::temp_directory_path() /
                              ("pomu-stages-test-" + std::to_string(::getpid()))).string();
    // The && keeps the tool from running in the wrong folder when cd fails; the shell's own
    // non-zero status is then what the test sees.
    std::string command = "cd " + kFixtures + " && " + POMU_STAGE_TOOL + " " + args + " >" + base + ".out 2>" +
                          base + ".err";
    ToolRun run;
    int raw = std::system(command.c_str());
    // std::system returns a wait status, not the exit code: on Linux an exit with 1 arrives as
    // 256, and WEXITSTATUS turns it back into 1.
    run.status = WIFEXITED(raw) ? WEXITSTATUS(raw) : -1;
    run.out = slurp(base + ".out");
    run.err = slurp(base + ".err");
    std::filesystem::remove(base + ".out");
    std::filesystem::remove(base + ".err");
    return run;
}

TEST(StageToolCheck, ProblemsAsFileLineMessage) {
    struct Case {
        const char* files;
        int status;
        const char* out;
    } cases[] = {
        {"good.csv good.json rising.csv", 0, ""},
        {"good.csv sinking.csv", 0, ""},
        {"bad.csv", 1,
         "bad.csv:3: fewer than five fields (2), line skipped\n"
         "bad.csv:4: ball at px 12, py 0: \"px\" is 12, outside 1 to 9\n"
         "bad.csv:5: field \"py\" holds no number: \"x\"\n"
         "bad.csv:6: cell px 1, py 0 already holds the ball of line 2\n"},
        {"bad.json", 1,
         "bad.json:3: ball at px 10, py 0: \"px\" is 10, outside 1 to 9\n"
         "bad.json:4: entry 3 of \"balls\": \"my\" is neither a string nor a number\n"},
        // The game reads these, but they are not the format authors publish.
        {"numbers.json", 1,
         "numbers.json:2: ball at px 3, py 0: \"px\" is a JSON number, not a string\n"
         "numbers.json:2: ball at px 3, py 0: \"my\" is a JSON number, not a string\n"
         "numbers.json:4: ball at px 5, py 1: \"size\" is a JSON number, not a string\n"},
        // The game reads past these too; written again, each would lose or change what the file says.
        {"reply.json", 1,
         "reply.json:1: a stage server's reply, not a stage document: its \"json\" member holds the document\n"
         "reply.json:1: unknown member \"json\"\n"},
        {"typo.json", 1,
         "typo.json:1: no \"balls\" member: this is no stage document\n"
         "typo.json:1: unknown member \"Balls\"\n"},
        {"loose.json", 1,
         "loose.json:2: ball at px 1, py 0: \"px\" is \"1.9\", not a whole decimal number\n"
         "loose.json:3: ball at px 5, py 1: \"px\" is \"5abc\", not a whole decimal number\n"
         "loose.json:4: ball at px 3, py 0: \"my\" is \"2e5\", not a whole decimal number\n"
         "loose.json:5: ball at px 4, py 0: \"mx\" is \"0x3\", not a whole decimal number\n"
         "loose.json:6: ball at px 6, py 0: unknown member \"sise\"\n"},
        {"headless.csv", 1,
         "headless.csv:1: the first line describes a ball, but it is the header, which the game skips\n"},
        {"trailing.json", 1, "trailing.json:2: text after the closing brace of the document\n"},
        {"good.csv stage.txt missing.csv", 1,
         "stage.txt:0: not a level file (.csv) or a stage document (.json)\n"
         "missing.csv:0: cannot be read\n"},
    };
    for (const Case& c : cases) {
        ToolRun run = tool(std::string("check ") + c.files);
        EXPECT_EQ(run.status, c.status) << c.files << "\n" << run.err;
        EXPECT_EQ(run.out, c.out) << c.files;
    }
    // Kept out of the table because only the start of the message is fixed here. rfind with
    // position 0 can match nowhere but at the beginning, so a result of 0 means "starts with".
    ToolRun broken = tool("check broken.json");
    EXPECT_EQ(broken.status, 1);
    EXPECT_EQ(broken.out.rfind("broken.json:1: not JSON", 0), 0u) << broken.out;
    // Naming no file is wrong usage, reported with 2 to keep it apart from the 1 for problems
    // found in a file.
    EXPECT_EQ(tool("check").status, 2);
}

// canon always writes a document, while convert switches to the other form. The expected texts
// also pin the order and the default size: good.csv becomes a document with py 8, 1, 0, while
// good.json becomes rows with py 1, then 8. Its balls carry no "size" in the document but get a 5
// in the rows; the ball of size 1 keeps its member.
TEST(StageToolCanon, CanonicalDocumentsAndConversions) {
    struct Case {
        const char* args;
        const char* out;
    } cases[] = {
        {"canon good.json", R"({"balls":[{"mx":"-3","my":"6","px":"2","py":"8"},{"mx":"10","my":"10","px":"2","py":"1"}]})"
                            "\n"},
        {"canon good.csv",
         R"({"balls":[{"mx":"10","my":"10","px":"2","py":"8"},{"mx":"-3","my":"6","px":"2","py":"1"},)"
         R"({"mx":"0","my":"0","px":"7","py":"0","size":"1"}]})"
         "\n"},
        {"convert good.csv",
         R"({"balls":[{"mx":"10","my":"10","px":"2","py":"8"},{"mx":"-3","my":"6","px":"2","py":"1"},)"
         R"({"mx":"0","my":"0","px":"7","py":"0","size":"1"}]})"
         "\n"},
        {"convert good.json", "px,py,mx,my,size\n2,1,10,10,5\n2,8,-3,6,5\n"},
    };
    for (const Case& c : cases) {
        ToolRun run = tool(c.args);
        EXPECT_EQ(run.status, 0) << c.args << "\n" << run.err;
        EXPECT_EQ(run.out, c.out) << c.args;
    }
    // Each of these is refused while the argument is being loaded, before anything is written.
    // Standard output must therefore stay empty, so that a redirected run never holds part of a
    // stage.
    for (const char* bad : {"canon bad.csv", "canon sinking.csv", "convert bad.json", "canon", "canon good.csv good.json",
                            "convert stage.txt", "canon reply.json", "canon typo.json", "canon loose.json",
                            "convert headless.csv"}) {
        ToolRun run = tool(bad);
        EXPECT_EQ(run.status, 2) << bad;
        EXPECT_TRUE(run.out.empty()) << bad;
        EXPECT_FALSE(run.err.empty()) << bad;
    }
    EXPECT_NE(tool("canon bad.csv").err.find("bad.csv:4: ball at px 12, py 0: \"px\" is 12, outside 1 to 9"),
              std::string::npos);
    // The same file passes check, because a level file may hold a "my" of -6. Only the step to a
    // document, where the range is 0 to 10, refuses it.
    EXPECT_EQ(tool("canon sinking.csv").err,
              "sinking.csv:2: ball at px 5, py 0: not possible in a stage document: \"my\" is -6, outside 0 to 10\n");
    EXPECT_EQ(tool("canon typo.json").err,
              "typo.json:1: no \"balls\" member: this is no stage document\ntypo.json:1: unknown member \"Balls\"\n");
}

Json::Value simOutput(const ToolRun& run) {
    Json::Value value;
    std::istringstream in(run.out);
    in >> value;
    return value;
}

// A simulated attempt exits with 0 whatever its outcome; the result stands in the JSON. Frames run
// at 60 a second, so the ball that leaves after 1136 / 200 = 5.68 s does so near frame 341, inside
// 339 to 343, and a limit of 2 s gives exactly 120.
TEST(StageToolSim, OutcomesOfOneAttempt) {
    struct Case {
        const char* args;
        const char* result;
        const char* reason;  // nullptr: null
        int minFrames, maxFrames;
    } cases[] = {
        // A ball rising at 200 from the bottom edge, met at the centre: cleared.
        {"sim rising.csv --size 1 --x 320 --at 0.5", "cleared", nullptr, 60, 600},
        // Too late: the ball passes the top after 1136 / 200 s.
        {"sim rising.csv --size 1 --x 320 --at 9", "lost", "top", 339, 343},
        // Dropped far from it: the ball still leaves through the top.
        {"sim rising.csv --size 0 --x 600 --at 0.5", "lost", "top", 339, 343},
        // A ball that never enters refuses every touch and stalls: the countdown.
        {"sim sinking.csv --size 1 --x 320 --at 1", "lost", "countdown", 12 * 60 + 28, 12 * 60 + 33},
        // Refused at T = 0: the drop waits for the ball to enter and still meets it.
        {"sim late.csv --size 2 --x 320 --at 0", "cleared", nullptr, 60, 900},
        // The tutorial's still ball missed.
        {"sim 2 --size 1 --x 80 --at 0.5", "lost", "missed", 60, 300},
        {"sim 2 --size 1 --x 320 --at 0.5", "cleared", nullptr, 60, 600},
        // No end within the limit.
        {"sim sinking.csv --size 1 --x 320 --at 1 --limit 2", "undecided", nullptr, 120, 120},
    };
    for (const Case& c : cases) {
        ToolRun run = tool(c.args);
        // Stops the test here, since a failed run leaves no JSON to parse.
        ASSERT_EQ(run.status, 0) << c.args << "\n" << run.err;
        EXPECT_EQ(run.out.find('\n'), run.out.size() - 1) << "one line: " << run.out;
        Json::Value out = simOutput(run);
        EXPECT_EQ(out["result"].asString(), c.result) << c.args << ": " << run.out;
        if (c.reason)
            EXPECT_EQ(out["reason"].asString(), c.reason) << c.args;
        else
            EXPECT_TRUE(out["reason"].isNull()) << c.args;
        int frames = out["frames"].asInt();
        EXPECT_GE(frames, c.minFrames) << c.args << ": " << run.out;
        EXPECT_LE(frames, c.maxFrames) << c.args << ": " << run.out;
        // The tolerance lets the tool round: 341 frames are 5.68333 s, and 5.683 still passes.
        EXPECT_NEAR(out["seconds"].asDouble(), frames / 60.0, 1e-3) << c.args;
        // The names come back sorted, whatever order the tool prints them in, so the expected list
        // is alphabetical. An additional member fails the test.
        EXPECT_EQ(out.getMemberNames(), (std::vector<std::string>{"frames", "reason", "result", "seconds"}));
    }
}

TEST(StageToolSim, ATutorialStagesLevelFilePlaysAsTheTutorialDoes) {
    // At lift 0 the tutorial takes the drop before a ball has risen into view; the plain layer waits.
    const std::string packed = std::string(POMU_RESOURCE_DIR) + "/data/lvl4.csv";
    // The copy has the same content under a name that is not a tutorial level's, so the name alone
    // can make the outcomes differ.
    const std::string copy = (std::filesystem::temp_directory_path() / ("four-" + std::to_string(::getpid()) + ".csv")).string();
    std::filesystem::copy_file(packed, copy, std::filesystem::copy_options::overwrite_existing);
    const char* drop = " --size 2 --x 320 --at 0";
    const ToolRun builtin = tool(std::string("sim 4") + drop), named = tool("sim " + packed + drop),
                  other = tool("sim " + copy + drop);
    // Removed before the first ASSERT, which would leave the test and the file behind.
    std::filesystem::remove(copy);
    ASSERT_EQ(builtin.status, 0) << builtin.err;
    EXPECT_EQ(named.out, builtin.out) << "lvl4.csv is stage 4";
    EXPECT_NE(other.out, builtin.out) << "any other name plays on the plain game layer";
    // Shows that the copy was really played, so the difference above does not come from a failed
    // run with empty output.
    EXPECT_EQ(simOutput(other)["result"].asString(), "cleared");
}

TEST(StageToolSim, BadArgumentsAndInputExitWithTwo) {
    // Covers missing, unknown and out-of-range values, stage numbers on both sides of the accepted
    // range, and input that cannot be played. Unlike check, which answers bad.json with 1, sim
    // treats an unusable stage like a wrong argument.
    for (const char* args : {"sim", "sim rising.csv --x 320 --at 1", "sim rising.csv --size 3 --x 320 --at 1",
                             "sim rising.csv --size 1 --x left --at 1", "sim rising.csv --size 1 --x 320 --at -1",
                             "sim rising.csv --size 1 --x 320 --at 1 --limit 0", "sim 51 --size 1 --x 320 --at 1",
                             "sim 0 --size 1 --x 320 --at 1", "sim missing.csv --size 1 --x 320 --at 1",
                             "sim bad.json --size 1 --x 320 --at 1", "sim rising.csv --size 1 --x 320 --at",
                             "sim rising.csv good.csv --size 1 --x 320 --at 1"}) {
        ToolRun run = tool(args);
        EXPECT_EQ(run.status, 2) << args;
        EXPECT_TRUE(run.out.empty()) << args;
        EXPECT_NE(run.err.find("pomu-stages sim:"), std::string::npos) << args << ": " << run.err;
    }
}

TEST(StageToolSoak, ShortRunReportsAndBadArgumentsExitWithTwo) {
    ToolRun run = tool("soak --attempts 3");
    ASSERT_EQ(run.status, 0) << run.err;
    // The counts and times vary, so they are matched as patterns. The back-reference \1 demands
    // that the node count after the first attempt is also the highest and the last: "12 …, at most
    // 12, 12" matches, "at most 13" does not, so a node left over from an attempt fails the test.
    // Three attempts are below the 100 needed for the memory comparison, hence the fixed remark.
    const std::regex report(
        "soak: 3 attempts on [0-9]+ stages in [0-9.]+ s: [0-9]+ cleared, [0-9]+ lost "
        "\\([0-9]+ top, [0-9]+ countdown, [0-9]+ missed\\), [0-9]+ undecided\n"
        "live nodes between attempts: ([0-9]+) after the first, at most \\1, \\1 after the last\n"
        "resident memory: [0-9]+ KiB at attempt 3 \\(fewer than 100 attempts: no comparison\\)\n");
    EXPECT_TRUE(std::regex_match(run.out, report)) << run.out;

    // An attempt count has to be a whole number above 0, and soak takes no stage argument, so
    // "soak 7" is refused too.
    for (const char* args : {"soak --attempts 0", "soak --attempts 2.5", "soak --attempts", "soak --limit 0",
                             "soak --rss-tolerance -1", "soak --rss-tolerance lots", "soak 7"}) {
        ToolRun bad = tool(args);
        EXPECT_EQ(bad.status, 2) << args;
        EXPECT_TRUE(bad.out.empty()) << args;
        EXPECT_NE(bad.err.find("pomu-stages soak:"), std::string::npos) << args << ": " << bad.err;
    }
}

}  // namespace
