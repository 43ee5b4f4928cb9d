// The default data folder ($XDG_DATA_HOME/pomu-plus) is checked before the
// game starts, as --data-dir is: a folder the game cannot write would lose
// every clear without the player knowing.

#include <gtest/gtest.h>
#include <stdlib.h>
#include <unistd.h>

#include <functional>

#include "ProgramRun.h"

namespace {

namespace fs = std::filesystem;

/// Runs pomu-plus headless for a few frames with XDG_DATA_HOME set to `dataHome`.
programrun::RunResult runWithDataHome(const programrun::TempDir& dir, const std::string& dataHome) {
    // An empty settings object in the temporary folder is what this run reads and, if it does,
    // writes.
    std::ofstream(dir / "settings.json") << "{}\n";
    // Set in this process before the start, because the program takes it over from its
    // environment; it is removed again below so that a later run does not get it.
    setenv("XDG_DATA_HOME", dataHome.c_str(), 1);
    programrun::RunResult run = programrun::run(
        programrun::pomuPlus(), {"--headless", "--frames", "3", "--settings", dir / "settings.json"}, dir);
    unsetenv("XDG_DATA_HOME");
    return run;
}

}  // namespace

TEST(DefaultDataFolder, OneThatCannotBeWrittenStopsTheStartWithAMessage) {
    struct Case {
        const char* name;
        std::function<std::string(const programrun::TempDir&)> dataHome;
        // False for the row that rests on permission bits alone, which do not hold root back; the
        // loop skips that row for root.
        bool failsForRoot;
    };
    const Case cases[] = {
        {"a file where the folder belongs",
         [](const programrun::TempDir& dir) {
             // A plain file cannot have a folder below it, so making home/pomu-plus fails for
             // every user.
             std::ofstream(dir / "home") << "a file";
             return dir / "home";
         },
         true},
        {"a folder in /proc", [](const programrun::TempDir&) { return std::string("/proc/self"); }, true},
        {"a read-only folder",
         [](const programrun::TempDir& dir) {
             fs::create_directories(dir / "home/pomu-plus");
             fs::permissions(dir / "home/pomu-plus", fs::perms::owner_read | fs::perms::owner_exec);
             return dir / "home";
         },
         false},
    };
    for (const Case& c : cases) {
        if (geteuid() == 0 && !c.failsForRoot) continue;  // root writes there anyway
        programrun::TempDir dir;
        const std::string home = c.dataHome(dir);
        programrun::RunResult run = runWithDataHome(dir, home);
        EXPECT_EQ(run.status, 1) << c.name;
        // The message quotes the folder with its closing slash: for /proc/self it holds
        // '/proc/self/pomu-plus/'.
        EXPECT_NE(run.err.find("'" + home + "/pomu-plus/'"), std::string::npos) << c.name << ": " << run.err;
        EXPECT_NE(run.err.find("--data-dir"), std::string::npos) << c.name << ": " << run.err;
        // Gives the read-only folder its write bit back so that it can be removed. The error code
        // takes the failure in the rows where no such folder exists.
        std::error_code ec;
        fs::permissions(dir / "home/pomu-plus", fs::perms::owner_all, fs::perm_options::add, ec);
    }

    programrun::TempDir dir;
    programrun::RunResult sound = runWithDataHome(dir, dir / "home");
    EXPECT_EQ(sound.status, 0) << sound.err;
    EXPECT_TRUE(fs::exists(dir / "home/pomu-plus/saveData.db"));
}
