// Numbers beyond what an option or a replay line can stand for: the real
// programs answer them with status 2 and a message naming the option or the
// line, before anything runs on them.

#include <gtest/gtest.h>

#include <fstream>
#include <string>
#include <vector>

#include "ProgramRun.h"

TEST(NumberRanges, OutOfRangeValuesAreBadInputNamedInTheMessage) {
    struct Row {
        bool tool;                      ///< pomu-stages, else pomu-plus
        std::vector<std::string> args;  ///< "REPLAY" is a replay file holding `replay`
        std::string replay;
        const char* mentions;
    };
    const Row rows[] = {
        {false, {"--headless", "--frames", "2", "--clock", "1e19"}, "", "--clock"},
        {false, {"--headless", "--frames", "2", "--clock", "253402300800"}, "", "--clock"},
        {false, {"--headless", "--frames", "2", "--replay", "REPLAY"}, "{\"frame\":0,\"clock\":1e308}\n",
         "replay.jsonl:1: \"clock\""},
        // Each line in range, together beyond it.
        {false, {"--headless", "--frames", "2", "--replay", "REPLAY"},
         "{\"frame\":0,\"clock\":200000000000}\n{\"frame\":1,\"clock\":200000000000}\n", "replay.jsonl:2: "},
        {true, {"sim", "3", "--size", "1", "--x", "320", "--at", "1e300"}, "", "--at"},
        {true, {"sim", "3", "--size", "1", "--x", "1e300", "--at", "1"}, "", "--x"},
        {true, {"sim", "3", "--size", "1", "--x", "-1", "--at", "1"}, "", "--x"},
        {true, {"render", "3", "--at", "1", "-o", "REPLAY.png", "--x", "1e300", "--drop-at", "0.5"}, "", "--x"},
        {true, {"render", "3", "--at", "1", "-o", "REPLAY.png", "--x", "320", "--drop-at", "1e300"}, "", "--drop-at"},
    };
    for (const Row& row : rows) {
        programrun::TempDir dir;
        const std::string replay = dir / "replay.jsonl";
        std::ofstream(replay) << row.replay;
        std::vector<std::string> args = row.args;
        for (std::string& a : args)
            if (a.rfind("REPLAY", 0) == 0) a = replay + a.substr(6);
        if (!row.tool) args.insert(args.end(), {"--data-dir", dir / "data"});
        const programrun::RunResult run =
            programrun::run(row.tool ? programrun::pomuStages() : programrun::pomuPlus(), args, dir);
        std::string line;
        for (const std::string& a : row.args) line += a + " ";
        SCOPED_TRACE(line + row.replay);
        EXPECT_EQ(run.status, 2) << run.err;
        EXPECT_NE(run.err.find(row.mentions), std::string::npos) << run.err;
    }
}
