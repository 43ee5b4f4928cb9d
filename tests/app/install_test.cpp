// cmake --install lays out a program that finds its resources beside itself,
// and a desktop entry that hands pomu-plus:// links to it.

#include <gtest/gtest.h>

#include <filesystem>

#include "ProgramRun.h"

namespace {

TEST(Install, TheInstalledProgramRunsFromItsOwnResourcesAndTakesLinks) {
    programrun::TempDir dir;
    const std::string prefix = dir / "prefix";
    programrun::RunResult install =
        programrun::run(POMU_CMAKE_COMMAND, {"--install", POMU_BINARY_DIR, "--prefix", prefix}, dir);
    ASSERT_EQ(install.status, 0) << install.err;

    const std::string desktop = programrun::readText(prefix + "/share/applications/com.pomu.plus.desktop");
    EXPECT_NE(desktop.find("\nExec=pomu-plus %u\n"), std::string::npos) << desktop;
    EXPECT_NE(desktop.find("\nMimeType=x-scheme-handler/pomu-plus;\n"), std::string::npos) << desktop;
    // Outside /usr the game's font is reached through a link to Debian's fonts-lato by its full path.
    EXPECT_EQ(std::filesystem::read_symlink(prefix + "/share/pomu-plus/Resources/font/HelveticaNeueThin.ttf"),
              "/usr/share/fonts/truetype/lato/Lato-Thin.ttf");

    // Stage 52 asks the default server: the packed stage folder, found beside the program.
    programrun::RunResult run = programrun::run(
        prefix + "/bin/pomu-plus",
        {"--headless", "--frames", "3", "--stage", "52", "--data-dir", dir / "data", "--trace", dir / "trace.jsonl",
         "pomu-plus://clear/3+4+12"},
        dir);
    ASSERT_EQ(run.status, 0) << run.err;
    const auto requests = programrun::eventsOf(programrun::readTrace(dir / "trace.jsonl"), "http");
    ASSERT_EQ(requests.size(), 1u);
    EXPECT_EQ(requests[0]["url"].asString(),
              "file://" + prefix + "/share/pomu-plus/Resources/server/plusadditions/2.json");
    EXPECT_EQ(programrun::clearedStages(dir / "data"), (std::vector<int>{3, 4, 12}));
}

}  // namespace
