// pomu-stages publish: stage documents in file-name order become the server's
// layout, and one faulty document stops everything with FILE:LINE messages.

#include <gtest/gtest.h>

#include <fstream>

#include "ProgramRun.h"

namespace {

// Comparing parsed values leaves spacing and member order out of the comparison.
Json::Value parse(const std::string& text) {
    Json::Value v;
    std::istringstream in(text);
    std::string errors;
    Json::parseFromStream(Json::CharReaderBuilder(), in, &v, &errors);
    return v;
}

TEST(Publish, DocumentsInFileNameOrderBecomeTheServerLayout) {
    programrun::TempDir dir;
    // Opening an output stream does not create folders, so this must come before the files are
    // written.
    std::filesystem::create_directories(dir.path / "stages");
    // Byte order of the names: "10-..." before "2-...".
    std::ofstream(dir / "stages/2-second.json") << "{\"balls\":[{\"px\":\"4\",\"py\":\"0\",\"mx\":\"1\",\"my\":\"0\"}]}";
    // "1" sorts before "2" as a byte, so this document becomes stage 1 although its number is
    // larger.
    std::ofstream(dir / "stages/10-first.json") << "{ \"balls\" : [ ] }\n";
    std::ofstream(dir / "stages/notes.txt") << "not a stage\n";

    programrun::RunResult run = programrun::run(programrun::pomuStages(), {"publish", dir / "stages", dir / "out"}, dir);
    ASSERT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(parse(programrun::readText(dir / "out/plus/count.json")), parse("{\"count\":2}"));
    // A published stage is an object whose "json" member holds the document as a string. The text
    // is rewritten compactly with members in name order: the spaces here vanish, and px, py, mx,
    // my become mx, my, px, py.
    EXPECT_EQ(parse(programrun::readText(dir / "out/plusadditions/1.json"))["json"].asString(), "{\"balls\":[]}");
    EXPECT_EQ(parse(programrun::readText(dir / "out/plusadditions/2.json"))["json"].asString(),
              "{\"balls\":[{\"mx\":\"1\",\"my\":\"0\",\"px\":\"4\",\"py\":\"0\"}]}");
    // The text file is neither counted nor published.
    EXPECT_FALSE(std::filesystem::exists(dir / "out/plusadditions/3.json"));
}

TEST(Publish, ARunThatCannotWriteEveryStageLeavesThePreviousCount) {
    programrun::TempDir dir;
    std::filesystem::create_directories(dir.path / "old");
    std::filesystem::create_directories(dir.path / "new");
    for (const char* name : {"old/1.json", "old/2.json", "new/1.json", "new/2.json", "new/4.json"})
        std::ofstream(dir / name) << "{\"balls\":[{\"px\":\"5\",\"py\":\"0\",\"mx\":\"0\",\"my\":\"0\"}]}";
    // Stage 3 fills the grid's first five rows: its file is larger than the disk allows.
    std::ofstream big(dir / "new/3.json");
    big << "{\"balls\":[";
    // This gives 45 balls and a document of 911 bytes. Published as a string, each of its 362
    // quotes gains a backslash, which takes it past the 1024 set below. The sum px + py is 1 only
    // for the first ball, so every other one gets a comma before it.
    for (int px = 1; px <= 9; ++px)
        for (int py = 0; py < 5; ++py)
            big << (px + py > 1 ? "," : "") << "{\"px\":\"" << px << "\",\"py\":\"" << py << "\"}";
    big << "]}";
    // The stream outlives the runs below, so it has to be closed by hand for the program to find
    // the full document.
    big.close();

    // This run has no size limit and sets the count of 2 that the failing run must preserve.
    ASSERT_EQ(programrun::run(programrun::pomuStages(), {"publish", dir / "old", dir / "out"}, dir).status, 0);
    programrun::RunResult full =
        programrun::runWithFileSizeLimit(programrun::pomuStages(), {"publish", dir / "new", dir / "out"}, dir, 1024);
    EXPECT_EQ(full.status, 1);
    EXPECT_NE(full.err.find("cannot write"), std::string::npos) << full.err;
    // Four stages were offered, but a count of 4 would promise stages that were never written.
    EXPECT_EQ(parse(programrun::readText(dir / "out/plus/count.json")), parse("{\"count\":2}"));
    // No half-written file is left: stage 3 is not there at all.
    EXPECT_FALSE(std::filesystem::exists(dir / "out/plusadditions/3.json"));
    for (const auto& entry : std::filesystem::recursive_directory_iterator(dir.path / "out"))
        EXPECT_EQ(entry.path().filename().string().find(".tmp"), std::string::npos) << entry.path();
}

TEST(Publish, AFaultyDocumentIsNamedAndNothingIsWritten) {
    programrun::TempDir dir;
    std::filesystem::create_directories(dir.path / "stages");
    std::ofstream(dir / "stages/1-good.json") << "{\"balls\":[]}";
    std::ofstream(dir / "stages/2-bad.json") << "{\"balls\":[\n{\"px\":\"12\",\"py\":\"0\",\"mx\":\"0\",\"my\":\"0\"}\n]}";
    std::ofstream(dir / "stages/3-broken.json") << "{\"balls\":[\n";

    programrun::RunResult run = programrun::run(programrun::pomuStages(), {"publish", dir / "stages", dir / "out"}, dir);
    EXPECT_EQ(run.status, 1);
    // Both faulty documents are named in one run, so checking goes on after the first fault.
    EXPECT_NE(run.err.find(dir / "stages/2-bad.json:2: "), std::string::npos) << run.err;
    EXPECT_NE(run.err.find(dir / "stages/3-broken.json:"), std::string::npos) << run.err;
    EXPECT_EQ(run.err.find("1-good.json"), std::string::npos) << run.err;
    // Even the output folder is absent: documents are all checked before anything is created, and
    // the good one is not published alone.
    EXPECT_FALSE(std::filesystem::exists(dir / "out"));

    // A source folder that cannot be read is a failed run, status 1; a missing argument is a wrong
    // command line, status 2.
    EXPECT_EQ(programrun::run(programrun::pomuStages(), {"publish", dir / "missing", dir / "out"}, dir).status, 1);
    EXPECT_EQ(programrun::run(programrun::pomuStages(), {"publish", dir / "stages"}, dir).status, 2);
}

}  // namespace
