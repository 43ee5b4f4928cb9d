// A level file holds at most the 81 balls its 9 x 9 grid can hold, as a stage
// document does: the stage tool and the editor refuse one of 82 with the line
// of the 82nd ball (the game itself: tests/hardening/resources_test.cpp).

#include <gtest/gtest.h>

#include <fstream>

#include "ProgramRun.h"

namespace {

/// A level file of `count` balls, one per cell of the grid from the bottom
/// left (cells repeat past the 81st).
std::string levelOf(int count) {
    std::string text = "px,py,mx,my,size\n";
    for (int i = 0; i < count; ++i)
        text += std::to_string(1 + i % 9) + "," + std::to_string((i / 9) % 9) + ",0,0,5\n";
    return text;
}

}  // namespace

TEST(LevelFileBound, EightyTwoBallsAreRefusedByTheToolAndTheEditorWithTheirLine) {
    struct Row {
        const char* name;
        std::vector<std::string> args;  // "FILE" is the level file
        int balls;
        int status;
        const char* says;  // on the output or the error output ("" for nothing in particular)
    };
    const Row rows[] = {
        {"check, 81 balls", {"check", "FILE"}, 81, 0, ""},
        {"check, 82 balls", {"check", "FILE"}, 82, 1, "level.csv:83: more than 81 balls"},
        {"sim, 82 balls", {"sim", "FILE", "--size", "1", "--x", "320", "--at", "1"}, 82, 2, "more than 81 balls"},
        {"the editor, 82 balls", {"--headless", "--frames", "3", "--edit", "FILE"}, 82, 2,
         "level.csv:83: more than 81 balls"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        programrun::TempDir dir;
        const std::string file = dir / "level.csv";
        std::ofstream(file) << levelOf(row.balls);
        std::vector<std::string> args = row.args;
        for (std::string& arg : args)
            if (arg == "FILE") arg = file;
        const bool editor = args.front() == "--headless";
        if (editor) args.insert(args.end() - 2, {"--data-dir", dir / "data"});
        const programrun::RunResult run =
            programrun::run(editor ? programrun::pomuPlus() : programrun::pomuStages(), args, dir);
        EXPECT_EQ(run.status, row.status) << run.out << run.err;
        EXPECT_NE((run.out + run.err).find(row.says), std::string::npos) << run.out << run.err;
    }
}
