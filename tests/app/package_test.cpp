// The Debian package: built from an optimised tree of the sources as
// scripts/package.sh builds it, unpacked, played from where it was unpacked,
// and checked by lintian, appstreamcli and desktop-file-validate.

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "ProgramRun.h"

namespace {

namespace fs = std::filesystem;

/// The .deb in `dir` ("" when there is none).
std::string debIn(const fs::path& dir) {
    // The folder must exist, or the iterator throws. Entries come in no fixed order, so the answer
    // is definite only when the folder holds a single package.
    for (const auto& entry : fs::directory_iterator(dir))
        if (entry.path().extension() == ".deb") return entry.path().string();
    // The caller tests for this empty text before it unpacks anything.
    return "";
}

// Configuring, building, packing and unpacking each need the result of the step before, so they
// are asserted and stop the test. The later checks on the unpacked files are mostly independent
// and only expected, so one run reports all their failures.
TEST(Package, TheDebHoldsAGameThatRunsFromWhereItIsUnpackedAndPassesTheChecks) {
    programrun::TempDir dir;
    // Kept under this build tree, so that another run builds only what changed.
    const std::string tree = std::string(POMU_BINARY_DIR) + "/package-tree";
    programrun::RunResult step = programrun::run(
        POMU_CMAKE_COMMAND, {"-S", POMU_SOURCE_DIR, "--preset", "package", "-B", tree}, dir);
    ASSERT_EQ(step.status, 0) << step.out << step.err;
    step = programrun::run(POMU_CMAKE_COMMAND, {"--build", tree, "-j2", "--target", "pomu-plus", "pomu-stages",
                                                "pomu_package_docs"}, dir);
    ASSERT_EQ(step.status, 0) << step.out << step.err;
    // The build tree is kept between runs, but the package goes to this test's temporary folder,
    // so debIn cannot pick up one from an earlier run.
    step = programrun::run(POMU_CPACK_COMMAND, {"-G", "DEB", "--config", tree + "/CPackConfig.cmake", "-B", dir / "out"},
                           dir);
    ASSERT_EQ(step.status, 0) << step.out << step.err;
    const std::string deb = debIn(dir / "out");
    ASSERT_NE(deb, "");

    const std::string root = dir / "root";
    // Extracting with -x only lays out the files: nothing is installed, no maintainer script runs
    // and root is not needed.
    step = programrun::run("/usr/bin/dpkg-deb", {"-x", deb, root}, dir);
    ASSERT_EQ(step.status, 0) << step.err;
    // The paths have no leading slash. Joining an absolute path to the root would discard the root
    // and look at the installed system instead.
    for (const char* file :
         {"usr/games/pomu-plus", "usr/games/pomu-stages", "usr/share/pomu-plus/Resources/data/str.plist",
          "usr/share/applications/pomu-plus.desktop", "usr/share/metainfo/com.pomu.plus.metainfo.xml",
          "usr/share/icons/hicolor/48x48/apps/pomu-plus.png", "usr/share/icons/hicolor/64x64/apps/pomu-plus.png",
          "usr/share/icons/hicolor/128x128/apps/pomu-plus.png", "usr/share/icons/hicolor/256x256/apps/pomu-plus.png",
          "usr/share/icons/hicolor/512x512/apps/pomu-plus.png", "usr/share/man/man6/pomu-plus.6.gz",
          "usr/share/man/man6/pomu-stages.6.gz", "usr/share/bash-completion/completions/pomu-plus",
          "usr/share/bash-completion/completions/pomu-stages", "usr/share/doc/pomu-plus/copyright",
          "usr/share/doc/pomu-plus/changelog.gz"})
        EXPECT_TRUE(fs::is_regular_file(fs::path(root) / file)) << file;

    // The unpacked game finds its resources beside itself; a tap on the title leads to the menu.
    std::ofstream(dir / "tap.jsonl") << "{\"frame\":400,\"touch\":\"began\",\"x\":320,\"y\":400}\n"
                                     << "{\"frame\":401,\"touch\":\"ended\",\"x\":320,\"y\":400}\n";
    // Frames count from 0, so 480 of them run up to frame 479 and leave time after the tap at 400
    // and 401 for the menu to appear.
    step = programrun::run(root + "/usr/games/pomu-plus",
                           {"--headless", "--frames", "480", "--data-dir", dir / "data", "--replay", dir / "tap.jsonl",
                            "--trace", dir / "trace.jsonl"},
                           dir);
    ASSERT_EQ(step.status, 0) << step.err;
    std::vector<std::string> layers;
    for (const Json::Value& e : programrun::eventsOf(programrun::readTrace(dir / "trace.jsonl"), "scene"))
        layers.push_back(e["layer"].asString());
    // The whole list is compared, so an extra scene change fails as well as a missing one.
    EXPECT_EQ(layers, (std::vector<std::string>{"title", "menu"}));
    step = programrun::run(root + "/usr/games/pomu-stages",
                           {"check", root + "/usr/share/pomu-plus/Resources/data/lvl5.csv"}, dir);
    EXPECT_EQ(step.status, 0) << step.out << step.err;

    // The checks report nothing.
    step = programrun::run("/usr/bin/lintian", {"--fail-on", "error,warning", deb}, dir);
    EXPECT_EQ(step.status, 0) << step.out << step.err;
    // The status covers errors and warnings only; an empty output also rules out other remarks.
    EXPECT_EQ(step.out, "");
    // With --no-net the addresses in the metadata are not visited, so the result does not depend
    // on a connection.
    step = programrun::run("/usr/bin/appstreamcli",
                           {"validate", "--no-net", root + "/usr/share/metainfo/com.pomu.plus.metainfo.xml"}, dir);
    EXPECT_EQ(step.status, 0) << step.out << step.err;
    EXPECT_EQ(step.out, "✔ Validation was successful.\n") << step.err;
    step = programrun::run("/usr/bin/desktop-file-validate", {root + "/usr/share/applications/pomu-plus.desktop"}, dir);
    EXPECT_EQ(step.status, 0) << step.err;
    // This validator can print hints and still exit with 0, so both streams have to be empty.
    EXPECT_EQ(step.out + step.err, "");
}

}  // namespace
