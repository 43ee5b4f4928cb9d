// What a start of the game prints: the debug lines of the screens stay in the
// trace, and reach stderr only with --verbose; warnings always do.

#include <gtest/gtest.h>

#include <fstream>

#include "ProgramRun.h"

namespace {

TEST(LogLines, ANormalStartKeepsDebugLinesOffStderrButInTheTrace) {
    struct Case {
        bool verbose;
        bool debugOnStderr;
    };
    for (const Case& c : {Case{false, false}, Case{true, true}}) {
        programrun::TempDir dir;
        std::ofstream(dir / "settings.json") << "{}\n";
        programrun::writeTitleTaps(dir / "replay.jsonl");
        // A screenshot of a frame the run never reaches: a warning of the program.
        std::vector<std::string> args = {"--headless", "--frames", "240", "--data-dir", dir / "data",
                                         "--settings", dir / "settings.json", "--replay", dir / "replay.jsonl",
                                         "--trace", dir / "trace.jsonl", "--screenshot", "999:" + dir / "late.png"};
        if (c.verbose) args.insert(args.begin(), "--verbose");
        const programrun::RunResult run = programrun::run(programrun::pomuPlus(), args, dir);
        ASSERT_EQ(run.status, 0) << run.err;

        for (const char* line : {"ANDROID", "MenuInitFin"}) {
            EXPECT_EQ(run.err.find(line) != std::string::npos, c.debugOnStderr) << line << "\n" << run.err;
            bool traced = false;
            for (const Json::Value& e : programrun::eventsOf(programrun::readTrace(dir / "trace.jsonl"), "log"))
                traced = traced || e["text"].asString() == line;
            EXPECT_TRUE(traced) << line;
        }
        EXPECT_NE(run.err.find("before the screenshot of frame 999"), std::string::npos) << run.err;
    }
}

}  // namespace
