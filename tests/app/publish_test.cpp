// pomu-stages publish: stage documents and level files in file-name order become
// the server's layout; one faulty or unclearable stage, or none at all, stops
// everything with FILE:LINE messages. The proofs play a coarse grid.

#include <gtest/gtest.h>

#include <fstream>

#include "ProgramRun.h"

namespace {

/// A grid of 3 sizes × 5 x × 5 lift times: enough to clear the stages here.
const std::vector<std::string> kCoarse{"--x-step", "160", "--at-step", "2"};

/// pomu-stages publish IN OUT on the coarse grid, with `more` arguments.
programrun::RunResult publish(const programrun::TempDir& dir, const std::string& in, const std::string& out,
                              std::vector<std::string> more = {}) {
    std::vector<std::string> args{"publish", dir / in, dir / out};
    args.insert(args.end(), kCoarse.begin(), kCoarse.end());
    args.insert(args.end(), more.begin(), more.end());
    return programrun::run(programrun::pomuStages(), args, dir);
}

// Lets the tests compare JSON by value, whatever its spacing and member order. The parser's result
// and messages are dropped, so text that is no JSON shows up as a failed comparison in the caller.
Json::Value parse(const std::string& text) {
    Json::Value v;
    std::istringstream in(text);
    std::string errors;
    Json::parseFromStream(Json::CharReaderBuilder(), in, &v, &errors);
    return v;
}

// The published number comes from the place in the sorted names, not from the number in the name:
// "10-first" sorts before "2-second" because '1' is less than '2', so it becomes 1.json. The text
// file gets no number.
TEST(Publish, DocumentsInFileNameOrderBecomeTheServerLayout) {
    programrun::TempDir dir;
    std::filesystem::create_directories(dir.path / "stages");
    // Byte order of the names: "10-..." before "2-...".
    std::ofstream(dir / "stages/2-second.json") << "{\"balls\":[{\"px\":\"4\",\"py\":\"0\",\"mx\":\"1\",\"my\":\"0\"}]}";
    std::ofstream(dir / "stages/10-first.json") << "{ \"balls\" : [ ] }\n";
    std::ofstream(dir / "stages/notes.txt") << "not a stage\n";

    programrun::RunResult run = publish(dir, "stages", "out");
    ASSERT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(parse(programrun::readText(dir / "out/plus/count.json")), parse("{\"count\":2}"));
    // The outer file is compared by value, but its "json" member is a string holding the document,
    // so that text is checked character by character: no spaces, and members in name order, mx
    // before px although the source has px first.
    EXPECT_EQ(parse(programrun::readText(dir / "out/plusadditions/1.json"))["json"].asString(), "{\"balls\":[]}");
    EXPECT_EQ(parse(programrun::readText(dir / "out/plusadditions/2.json"))["json"].asString(),
              "{\"balls\":[{\"mx\":\"1\",\"my\":\"0\",\"px\":\"4\",\"py\":\"0\"}]}");
    EXPECT_FALSE(std::filesystem::exists(dir / "out/plusadditions/3.json"));
}

// The first run publishes two stages; the second tries four over them and fails at the third. A
// count of 4 would then promise stages that are not there, so the old count has to stay until the
// new stages are all written.
TEST(Publish, ARunThatCannotWriteEveryStageLeavesThePreviousCount) {
    programrun::TempDir dir;
    std::filesystem::create_directories(dir.path / "old");
    std::filesystem::create_directories(dir.path / "new");
    for (const char* name : {"old/1.json", "old/2.json", "new/1.json", "new/2.json", "new/4.json"})
        std::ofstream(dir / name) << "{\"balls\":[{\"px\":\"5\",\"py\":\"0\",\"mx\":\"0\",\"my\":\"0\"}]}";
    // Stage 3 fills the grid's first five rows: its file is larger than the disk allows.
    std::ofstream big(dir / "new/3.json");
    big << "{\"balls\":[";
    // px + py is 1 for the first ball alone (1, 0), so that one gets no comma before it.
    for (int px = 1; px <= 9; ++px)
        for (int py = 0; py < 5; ++py)
            big << (px + py > 1 ? "," : "") << "{\"px\":\"" << px << "\",\"py\":\"" << py << "\"}";
    // The source is 911 bytes: 45 balls of 19, 44 commas and 12 around them. It outgrows the limit
    // of 1024 once it is a JSON string in the published file, where its 362 quotes take a
    // backslash each, making 1273.
    big << "]}";
    big.close();

    ASSERT_EQ(publish(dir, "old", "out").status, 0);
    // --unclearable keeps the clearing proof from refusing the run, so that status 1 and the
    // message come from the failed write.
    programrun::RunResult full = programrun::runWithFileSizeLimit(
        programrun::pomuStages(), {"publish", dir / "new", dir / "out", "--unclearable"}, dir, 1024);
    EXPECT_EQ(full.status, 1);
    EXPECT_NE(full.err.find("cannot write"), std::string::npos) << full.err;
    EXPECT_EQ(parse(programrun::readText(dir / "out/plus/count.json")), parse("{\"count\":2}"));
    // No half-written file is left: stage 3 is not there at all.
    EXPECT_FALSE(std::filesystem::exists(dir / "out/plusadditions/3.json"));
    for (const auto& entry : std::filesystem::recursive_directory_iterator(dir.path / "out"))
        EXPECT_EQ(entry.path().filename().string().find(".tmp"), std::string::npos) << entry.path();
}

// The checks run on past the first fault and come before any writing: both faulty files are named
// in one run, the good one is not, and the output folder is not even created.
TEST(Publish, AFaultyDocumentIsNamedAndNothingIsWritten) {
    programrun::TempDir dir;
    std::filesystem::create_directories(dir.path / "stages");
    std::ofstream(dir / "stages/1-good.json") << "{\"balls\":[]}";
    std::ofstream(dir / "stages/2-bad.json") << "{\"balls\":[\n{\"px\":\"12\",\"py\":\"0\",\"mx\":\"0\",\"my\":\"0\"}\n]}";
    std::ofstream(dir / "stages/3-broken.json") << "{\"balls\":[\n";

    programrun::RunResult run = publish(dir, "stages", "out");
    EXPECT_EQ(run.status, 1);
    EXPECT_NE(run.err.find(dir / "stages/2-bad.json:2: "), std::string::npos) << run.err;
    EXPECT_NE(run.err.find(dir / "stages/3-broken.json:"), std::string::npos) << run.err;
    EXPECT_EQ(run.err.find("1-good.json"), std::string::npos) << run.err;
    EXPECT_FALSE(std::filesystem::exists(dir / "out"));

    // An input folder that does not exist is a failed run, status 1; leaving out the output folder
    // is a wrong command line, status 2.
    EXPECT_EQ(programrun::run(programrun::pomuStages(), {"publish", dir / "missing", dir / "out"}, dir).status, 1);
    EXPECT_EQ(programrun::run(programrun::pomuStages(), {"publish", dir / "stages"}, dir).status, 2);
}

TEST(Publish, NothingToPublishLevelFilesAndUnclearableStagesAreRefusedByName) {
    const std::string rising = "px,py,mx,my,size\n5,0,0,0,5\n";
    const std::string unclearable = "px,py,mx,my,size\n1,0,0,10,5\n9,0,0,10,5\n";  // no drop reaches both
    struct Case {
        const char* name;
        std::vector<std::pair<std::string, std::string>> files;  ///< name and text in the stage folder
        std::vector<std::string> more;
        std::vector<std::string> messages;  ///< in the error output; none: published
    };
    // The number after a file name is 2 for a ball on the first row below the header, and 0 when
    // the fault is the stage as a whole. The 75 drops are the coarse grid, 3 sizes × 5 x × 5 lift
    // times, so changing kCoarse changes that text.
    const std::vector<Case> cases{
        {"an empty folder", {}, {}, {"holds no stage documents (.json) or level files (.csv); nothing is published"}},
        {"only other files", {{"notes.txt", "stages\n"}}, {}, {"nothing is published"}},
        {"a level file, converted", {{"1.csv", rising}}, {}, {}},
        {"a level file no document can hold",
         {{"1.csv", rising}, {"2-slow.csv", "px,py,mx,my,size\n5,0,0,-3,5\n"}},
         {},
         {"2-slow.csv:2: ball at px 5, py 0: not possible in a stage document: \"my\" is -3, outside 0 to 10"}},
        {"a stage no drop clears", {{"1.csv", rising}, {"2-apart.csv", unclearable}}, {},
         {"2-apart.csv:0: no drop of the 75 played clears it (--unclearable publishes it all the same)"}},
        {"a stage no drop clears, asked for", {{"1.csv", rising}, {"2-apart.csv", unclearable}}, {"--unclearable"}, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        programrun::TempDir dir;
        std::filesystem::create_directories(dir.path / "stages");
        for (const auto& [name, text] : c.files) std::ofstream(dir / ("stages/" + name)) << text;
        const programrun::RunResult run = publish(dir, "stages", "out", c.more);
        EXPECT_EQ(run.status, c.messages.empty() ? 0 : 1) << run.err;
        for (const std::string& m : c.messages) EXPECT_NE(run.err.find(m), std::string::npos) << run.err;
        EXPECT_EQ(std::filesystem::exists(dir / "out"), c.messages.empty()) << "written only when published";
    }
    // Neither folder exists, and a missing input folder alone gives status 1; the 2 shows that the
    // step of 0 is refused before the input is looked at.
    programrun::TempDir dir;
    EXPECT_EQ(programrun::run(programrun::pomuStages(), {"publish", dir / "a", dir / "b", "--x-step", "0"}, dir).status,
              2);
}

TEST(Publish, TheOutputEndsHoldingExactlyWhatWasPublished) {
    programrun::TempDir dir;
    for (const char* folder : {"three", "one"}) std::filesystem::create_directories(dir.path / folder);
    for (const char* name : {"three/a.json", "three/b.json", "three/c.json", "one/a.json"})
        std::ofstream(dir / name) << "{\"balls\":[{\"px\":\"5\",\"py\":\"0\"}]}";
    ASSERT_EQ(publish(dir, "three", "out").status, 0);
    std::ofstream(dir / "out/plusadditions/README") << "the publisher's own note\n";
    const programrun::RunResult run = publish(dir, "one", "out");
    ASSERT_EQ(run.status, 0) << run.err;
    // Directory iteration has no fixed order, hence the sort. The list is compared whole, which
    // catches a leftover stage as well as a missing file.
    std::vector<std::string> left;
    for (const auto& entry : std::filesystem::recursive_directory_iterator(dir.path / "out"))
        if (entry.is_regular_file()) left.push_back(std::filesystem::relative(entry.path(), dir.path / "out").string());
    std::sort(left.begin(), left.end());
    EXPECT_EQ(left, (std::vector<std::string>{"plus/count.json", "plusadditions/1.json", "plusadditions/README"}))
        << "the stages 2 and 3 of the longer publish are gone; a file it did not write stays";
}

}  // namespace
