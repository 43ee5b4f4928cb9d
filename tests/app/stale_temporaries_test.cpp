// What writes cut short by a crash leave in the data folder: the game removes
// its own stale temporary files at start, and nothing else.

#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "ProgramRun.h"

namespace {

namespace fs = std::filesystem;

/// The id of a process that has ended (a child that exited at once).
pid_t endedProcess() {
    const pid_t pid = fork();
    if (pid == 0) _exit(0);
    waitpid(pid, nullptr, 0);
    return pid;
}

}  // namespace

TEST(StaleTemporaries, OnlyOursFromEndedWritersAreRemovedAtStart) {
    programrun::TempDir dir;
    const fs::path data = dir.path / "data";
    fs::create_directories(data / "sub");
    const std::string dead = std::to_string(endedProcess()), alive = std::to_string(getpid());
    const std::vector<std::string> stale = {"saveData.db.tmp-" + dead + "-123456789",
                                            "userDefaults.plist.tmp-" + dead + "-42"};
    const std::vector<std::string> kept = {
        "saveData.db.tmp-" + alive + "-7",  // a writer still running
        "notes.tmp-later",                  // not of the form PID-N
        "saveData.db.tmp-" + dead + "-",    // not of the form PID-N
        "sub/saveData.db.tmp-" + dead + "-1",  // not in the data folder itself
    };
    for (const std::string& name : stale) std::ofstream(data / name) << "half a save";
    for (const std::string& name : kept) std::ofstream(data / name) << "keep";
    fs::create_symlink(data / kept[0], data / ("screenshot.png.tmp-" + dead + "-9"));  // a link is not ours

    const programrun::RunResult run = programrun::run(
        programrun::pomuPlus(), {"--headless", "--frames", "2", "--data-dir", data.string()}, dir);
    ASSERT_EQ(run.status, 0) << run.err;
    for (const std::string& name : stale) EXPECT_FALSE(fs::exists(data / name)) << name;
    for (const std::string& name : kept) EXPECT_TRUE(fs::exists(data / name)) << name;
    EXPECT_TRUE(fs::is_symlink(data / ("screenshot.png.tmp-" + dead + "-9")));
    EXPECT_TRUE(fs::exists(data / "saveData.db"));
}
