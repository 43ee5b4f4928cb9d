// Named pipes and links to devices where the game and the stage tool expect a
// file: every read refuses them at once (no wait for a writer, no endless
// read of /dev/zero) with a message or the default, and no write replaces
// them. Each row plants one in a fresh folder and runs the real program.

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "ProgramRun.h"

namespace {

namespace fs = std::filesystem;
using programrun::TempDir;

enum class Planted { Fifo, LinkToZero, LinkToNull };

void plant(Planted kind, const fs::path& path) {
    fs::create_directories(path.parent_path());
    if (kind == Planted::Fifo)
        ASSERT_EQ(mkfifo(path.c_str(), 0644), 0) << path;
    else
        fs::create_symlink(kind == Planted::LinkToZero ? "/dev/zero" : "/dev/null", path);
}

/// True while `path` is still what was planted there.
bool stillPlanted(Planted kind, const fs::path& path) {
    std::error_code ec;
    return kind == Planted::Fifo ? fs::is_fifo(fs::symlink_status(path, ec)) : fs::is_symlink(path, ec);
}

struct SpecialFileRow {
    const char* name;
    Planted kind;
    const char* where;  ///< the planted path, inside the folder
    /// The program and its arguments; "DIR" in an argument is the folder.
    std::vector<std::string> command;
    int status;
    const char* says;  ///< in the output, the error output or the trace
};

std::vector<std::string> inFolder(std::vector<std::string> args, const std::string& dir) {
    for (std::string& a : args)
        for (size_t at = a.find("DIR"); at != std::string::npos; at = a.find("DIR", at + dir.size()))
            a.replace(at, 3, dir);
    return args;
}

}  // namespace

TEST(SpecialFiles, AreRefusedAtOnceAndNeverReplaced) {
    const std::string game = programrun::pomuPlus(), tool = programrun::pomuStages();
    const std::vector<std::string> headless = {game, "--headless", "--frames", "120", "--data-dir", "DIR/data",
                                               "--trace", "DIR/trace.jsonl"};
    auto with = [&](std::vector<std::string> more) {
        std::vector<std::string> all = headless;
        all.insert(all.end(), more.begin(), more.end());
        return all;
    };
    const SpecialFileRow rows[] = {
        // The settings at their default place ($XDG_CONFIG_HOME is DIR/config): the defaults, with a message.
        {"settings a link to /dev/zero", Planted::LinkToZero, "config/pomu-plus/settings.json", with({}), 0,
         "settings.json: not a regular file (using the default settings)"},
        {"settings a named pipe", Planted::Fifo, "config/pomu-plus/settings.json", with({}), 0,
         "settings.json: not a regular file (using the default settings)"},
        {"--settings a named pipe", Planted::Fifo, "settings.json", with({"--settings", "DIR/settings.json"}), 2,
         "--settings: not a regular file DIR/settings.json"},
        {"replay a link to /dev/zero", Planted::LinkToZero, "replay.jsonl", with({"--replay", "DIR/replay.jsonl"}), 2,
         "--replay: cannot read DIR/replay.jsonl: not a regular file"},
        {"replay a named pipe", Planted::Fifo, "replay.jsonl", with({"--replay", "DIR/replay.jsonl"}), 2,
         "--replay: cannot read DIR/replay.jsonl: not a regular file"},
        {"stage document a link to /dev/zero", Planted::LinkToZero, "zero.json", {tool, "check", "DIR/zero.json"}, 1,
         "DIR/zero.json:0: cannot be read: not a regular file"},
        {"level file a named pipe", Planted::Fifo, "pipe.csv", {tool, "check", "DIR/pipe.csv"}, 1,
         "DIR/pipe.csv:0: cannot be read: not a regular file"},
        {"stage to simulate a named pipe", Planted::Fifo, "pipe.json",
         {tool, "sim", "DIR/pipe.json", "--size", "1", "--x", "320", "--at", "1"}, 2, "not a regular file"},
        // A stage from a file:// server: the download fails, the menu shows the error, the game ends.
        {"stage server reply a named pipe", Planted::Fifo, "server/plusadditions/1.json",
         with({"--server", "file://DIR/server/", "--stage", "51"}), 0, "\"title\":\"ERROR\""},
        {"stage server reply a link to /dev/zero", Planted::LinkToZero, "server/plusadditions/1.json",
         with({"--server", "file://DIR/server/", "--stage", "51"}), 0, "\"title\":\"ERROR\""},
        // Writes: the screenshot is not written over what is there.
        {"screenshot over a named pipe", Planted::Fifo, "shot.png", with({"--screenshot", "1:DIR/shot.png"}), 0,
         "cannot write the screenshot DIR/shot.png"},
        {"screenshot over a link to /dev/null", Planted::LinkToNull, "shot.png",
         with({"--screenshot", "1:DIR/shot.png"}), 0, "cannot write the screenshot DIR/shot.png"},
    };
    for (const SpecialFileRow& row : rows) {
        SCOPED_TRACE(row.name);
        TempDir dir;
        const std::string folder = dir.path.string();
        plant(row.kind, dir.path / row.where);
        const std::vector<std::string> command = inFolder(row.command, folder);
        programrun::RunOptions options;
        options.env = {"XDG_CONFIG_HOME=" + folder + "/config"};
        options.limit = std::chrono::seconds(30);  // far beyond a sound run: only a hang reaches it
        const programrun::RunResult run =
            programrun::run(command[0], std::vector<std::string>(command.begin() + 1, command.end()), dir, options);
        ASSERT_FALSE(run.killed) << "the program hung";
        EXPECT_EQ(run.status, row.status) << run.err;
        const std::string said = run.out + run.err + programrun::readText(dir / "trace.jsonl");
        EXPECT_NE(said.find(inFolder({row.says}, folder)[0]), std::string::npos) << said;
        EXPECT_TRUE(stillPlanted(row.kind, dir.path / row.where));
    }
}
