// The Debian package as scripts/package.sh builds it: twice, the second time
// from a copy of the sources in another folder with a tree of its own, and the
// two .deb files compared byte for byte. The package is then unpacked and
// played from there, with the font package it depends on standing where
// Debian installs it; its Japanese, Korean and Chinese texts are drawn with no
// CJK font on the system; its programs' hardening, man pages, desktop entry
// and metainfo are read; and lintian, appstreamcli and desktop-file-validate
// check it.

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "app/ProgramRun.h"

namespace {

namespace fs = std::filesystem;
using programrun::RunResult;
using programrun::TempDir;

/// Runs `sources`/scripts/package.sh into `tree` without the compiler cache
/// (an object it kept from another folder would hide a build path); the path
/// of the .deb (its last line of output), "" when the build failed.
std::string buildDeb(const fs::path& sources, const fs::path& tree, const TempDir& dir) {
    RunResult built = programrun::run((sources / "scripts/package.sh").string(), {tree.string()}, dir,
                                      {.env = {"CCACHE_DISABLE=1", "POMU_PACKAGE_JOBS=2"}});
    EXPECT_EQ(built.status, 0) << built.out << built.err;
    std::string deb = built.out.substr(0, built.out.find_last_not_of('\n') + 1);
    deb = deb.substr(deb.find_last_of('\n') + 1);
    return built.status == 0 && fs::is_regular_file(deb) ? deb : "";
}

/// The sources without their build trees and git's files.
void copySources(const fs::path& from, const fs::path& to) {
    fs::create_directories(to);
    for (const auto& entry : fs::directory_iterator(from)) {
        const std::string name = entry.path().filename().string();
        if (name == "build" || name == ".git") continue;
        fs::copy(entry.path(), to / name, fs::copy_options::recursive | fs::copy_options::copy_symlinks);
    }
}

std::string gunzipped(const std::string& file, const TempDir& dir) {
    return programrun::run("/bin/gzip", {"-dc", file}, dir).out;
}

/// The log lines of a trace file that contain `text`.
std::vector<std::string> logLinesWith(const std::string& trace, const std::string& text) {
    std::vector<std::string> lines;
    for (const Json::Value& e : programrun::eventsOf(programrun::readTrace(trace), "log"))
        if (e["text"].asString().find(text) != std::string::npos) lines.push_back(e["text"].asString());
    return lines;
}

/// A fontconfig setup with Debian's rules but only the fonts of the game's
/// dependencies: DejaVu (through fontconfig's own) and Lato, no CJK font.
std::string fontconfigWithoutCjk(const TempDir& dir) {
    const std::string file = dir / "fonts.conf";
    std::ofstream(file) << "<?xml version=\"1.0\"?>\n<!DOCTYPE fontconfig SYSTEM \"urn:fontconfig:fonts.dtd\">\n"
                        << "<fontconfig>\n  <include ignore_missing=\"yes\">/etc/fonts/conf.d</include>\n"
                        << "  <dir>/usr/share/fonts/truetype/dejavu</dir>\n"
                        << "  <dir>/usr/share/fonts/truetype/lato</dir>\n"
                        << "  <cachedir>" << (dir / "fontconfig-cache") << "</cachedir>\n</fontconfig>\n";
    return file;
}

void expectUnpackedFiles(const fs::path& root) {
    for (const char* file :
         {"usr/games/pomu-plus", "usr/games/pomu-stages", "usr/share/games/pomu-plus/Resources/data/str.plist",
          "usr/share/games/pomu-plus/Resources/fallback-fonts/NotoSansCJK-Subset.otf",
          "usr/share/applications/com.pomu.plus.desktop", "usr/share/metainfo/com.pomu.plus.metainfo.xml",
          "usr/share/icons/hicolor/48x48/apps/pomu-plus.png", "usr/share/icons/hicolor/64x64/apps/pomu-plus.png",
          "usr/share/icons/hicolor/128x128/apps/pomu-plus.png", "usr/share/icons/hicolor/256x256/apps/pomu-plus.png",
          "usr/share/icons/hicolor/512x512/apps/pomu-plus.png", "usr/share/icons/hicolor/scalable/apps/pomu-plus.svg",
          "usr/share/man/man6/pomu-plus.6.gz", "usr/share/man/man6/pomu-stages.6.gz",
          "usr/share/bash-completion/completions/pomu-plus", "usr/share/bash-completion/completions/pomu-stages",
          "usr/share/doc/pomu-plus/copyright", "usr/share/doc/pomu-plus/changelog.gz"})
        EXPECT_TRUE(fs::is_regular_file(root / file)) << file;
    // Debian's games keep their data in /usr/share/games.
    EXPECT_FALSE(fs::exists(root / "usr/share/pomu-plus"));
    // The game's own font is fonts-lato's, reached by the names the game opens.
    for (const auto& [name, lato] : {std::pair{"HelveticaNeueThin.ttf", "Lato-Thin.ttf"},
                                     std::pair{"HelveticaNeueThinItalic.ttf", "Lato-ThinItalic.ttf"},
                                     std::pair{"HelveticaNeueSmall.ttf", "Lato-Light.ttf"}}) {
        const fs::path link = root / "usr/share/games/pomu-plus/Resources/font" / name;
        EXPECT_TRUE(fs::is_symlink(link)) << link;
        EXPECT_EQ(fs::read_symlink(link).string(), std::string("../../../../fonts/truetype/lato/") + lato);
    }
}

void expectHardenedPrograms(const fs::path& root, const TempDir& dir) {
    for (const char* program : {"usr/games/pomu-plus", "usr/games/pomu-stages"}) {
        SCOPED_TRACE(program);
        const std::string file = (root / program).string();
        const std::string sections = programrun::run("/usr/bin/readelf", {"-S", "-W", file}, dir).out;
        EXPECT_EQ(sections.find(".comment"), std::string::npos);
        EXPECT_NE(programrun::run("/usr/bin/readelf", {"-d", file}, dir).out.find("BIND_NOW"), std::string::npos);
        const std::string symbols = programrun::run("/usr/bin/readelf", {"--dyn-syms", "-W", file}, dir).out;
        EXPECT_NE(symbols.find("__stack_chk_fail"), std::string::npos);  // the stack protector
        EXPECT_NE(symbols.find("__snprintf_chk"), std::string::npos);    // fortified functions
    }
}

void expectDocuments(const fs::path& root, const TempDir& dir) {
    const std::string game = gunzipped((root / "usr/share/man/man6/pomu-plus.6.gz").string(), dir);
    for (const char* part : {"\\-\\-renderer", ".SH KEYS", ".B Escape", ".SH FILES",
                             "saveData.db", ".SH \"EXIT STATUS\""})
        EXPECT_NE(game.find(part), std::string::npos) << "pomu-plus.6: " << part;
    const std::string tool = gunzipped((root / "usr/share/man/man6/pomu-stages.6.gz").string(), dir);
    for (const char* part : {".SH SYNOPSIS", ".SH VERBS", ".B check", ".B canon", ".B convert", ".B sim",
                             ".B solve", ".B render", ".B soak", ".B publish", ".SH FILES", ".SH \"EXIT STATUS\""})
        EXPECT_NE(tool.find(part), std::string::npos) << "pomu-stages.6: " << part;

    const std::string desktop = programrun::readText((root / "usr/share/applications/com.pomu.plus.desktop").string());
    const std::string metainfo =
        programrun::readText((root / "usr/share/metainfo/com.pomu.plus.metainfo.xml").string());
    EXPECT_NE(metainfo.find("<id>com.pomu.plus</id>"), std::string::npos);
    EXPECT_NE(metainfo.find("<launchable type=\"desktop-id\">com.pomu.plus.desktop</launchable>"), std::string::npos);
    for (const char* control : {"pointing", "touch", "keyboard", "gamepad"})
        EXPECT_NE(metainfo.find(std::string("<control>") + control + "</control>"), std::string::npos) << control;
    for (const char* lang : {"ja", "ko", "zh_CN"}) {
        for (const char* key : {"\nName[", "\nComment["})
            EXPECT_NE(desktop.find(key + std::string(lang) + "]="), std::string::npos) << key + 1 << lang;
        for (const char* tag : {"<name xml:lang=\"", "<summary xml:lang=\""})
            EXPECT_NE(metainfo.find(tag + std::string(lang) + "\">"), std::string::npos) << tag << lang;
    }
    EXPECT_NE(programrun::readText((root / "usr/share/icons/hicolor/scalable/apps/pomu-plus.svg").string()).find("<svg"),
              std::string::npos);

    // The copyright file names each font and its licence, whose text it holds.
    const std::string copyright = programrun::readText((root / "usr/share/doc/pomu-plus/copyright").string());
    for (const char* part : {"Resources/font/HelveticaNeueThin.ttf", "Thin (Lato-Thin.ttf)",
                             "Thin Italic (Lato-ThinItalic.ttf)", "Light\n (Lato-Light.ttf)", "fallback-fonts/NotoSansCJK-Subset.otf",
                             "Noto Sans CJK JP", "\n\nLicense: OFL-1.1\n PREAMBLE\n"})
        EXPECT_NE(copyright.find(part), std::string::npos) << part;
}

/// Stage 5 opens on the ball-size choice, whose heading and costs are texts of the string table.
RunResult playSizeChoice(const fs::path& root, const std::string& language, const std::string& fonts,
                         const std::string& trace, const TempDir& dir) {
    return programrun::run((root / "usr/games/pomu-plus").string(),
                           {"--headless", "--frames", "30", "--stage", "5", "--language", language, "--data-dir",
                            dir / ("data-" + language), "--trace", trace},
                           dir, {.env = {"FONTCONFIG_FILE=" + fonts}});
}

void expectCjkTextWithoutSystemCjkFonts(const fs::path& root, const TempDir& dir) {
    const std::string fonts = fontconfigWithoutCjk(dir);
    // The setup is honest: fontconfig knows no font for any of the three languages.
    for (const char* lang : {":lang=ja", ":lang=ko", ":lang=zh-cn"}) {
        RunResult list = programrun::run("/usr/bin/fc-list", {lang, "file"}, dir, {.env = {"FONTCONFIG_FILE=" + fonts}});
        EXPECT_EQ(list.status, 0);
        EXPECT_EQ(list.out, "") << lang;
    }
    for (const char* language : {"ja", "ko", "zh"}) {
        SCOPED_TRACE(language);
        const std::string trace = dir / (std::string("cjk-") + language + ".jsonl");
        RunResult run = playSizeChoice(root, language, fonts, trace, dir);
        ASSERT_EQ(run.status, 0) << run.err;
        EXPECT_EQ(logLinesWith(trace, "no system font has a glyph"), std::vector<std::string>{});
        EXPECT_EQ(logLinesWith(trace, "cannot be opened"), std::vector<std::string>{});
    }
    // Without the package's cut-down font the same texts are empty boxes.
    const fs::path fallback = root / "usr/share/games/pomu-plus/Resources/fallback-fonts";
    fs::rename(fallback, dir / "fallback-fonts-away");
    const std::string trace = dir / "cjk-without.jsonl";
    RunResult run = playSizeChoice(root, "ja", fonts, trace, dir);
    fs::rename(dir / "fallback-fonts-away", fallback);
    ASSERT_EQ(run.status, 0) << run.err;
    EXPECT_FALSE(logLinesWith(trace, "no system font has a glyph").empty());
}

TEST(Package, BuildsTheSameDebFromAnyFolderThatPlaysFromWhereItIsUnpackedAndPassesTheChecks) {
    TempDir dir;
    // Kept under this build tree, so that another run compiles only what changed.
    const std::string deb = buildDeb(POMU_SOURCE_DIR, fs::path(POMU_BINARY_DIR) / "package-tree", dir);
    ASSERT_NE(deb, "");
    copySources(POMU_SOURCE_DIR, dir.path / "sources");
    const std::string again = buildDeb(dir.path / "sources", dir.path / "sources/build/package", dir);
    ASSERT_NE(again, "");
    EXPECT_EQ(fs::path(again).filename(), fs::path(deb).filename());
    EXPECT_TRUE(programrun::readText(again) == programrun::readText(deb)) << deb << " and " << again << " differ";
    // The stage service's package, made beside the game's, is the same from both builds too.
    const auto serverDeb = [](const std::string& gameDeb) {
        const fs::path game(gameDeb);
        return (game.parent_path() / ("pomu-server" + game.filename().string().substr(std::string("pomu-plus").size())))
            .string();
    };
    ASSERT_TRUE(fs::is_regular_file(serverDeb(deb))) << serverDeb(deb);
    EXPECT_TRUE(programrun::readText(serverDeb(again)) == programrun::readText(serverDeb(deb)))
        << serverDeb(deb) << " and " << serverDeb(again) << " differ";
    fs::remove_all(dir.path / "sources");

    const fs::path root = dir.path / "root";
    RunResult step = programrun::run("/usr/bin/dpkg-deb", {"-x", deb, root.string()}, dir);
    ASSERT_EQ(step.status, 0) << step.err;
    expectUnpackedFiles(root);
    // The font package it depends on, where Debian installs it.
    EXPECT_NE(programrun::run("/usr/bin/dpkg-deb", {"-f", deb, "Depends"}, dir).out.find("fonts-lato"),
              std::string::npos);
    fs::create_directories(root / "usr/share/fonts/truetype");
    fs::create_directory_symlink("/usr/share/fonts/truetype/lato", root / "usr/share/fonts/truetype/lato");

    // The unpacked game finds its resources beside itself; a tap on the title leads to the menu.
    std::ofstream(dir / "tap.jsonl") << "{\"frame\":400,\"touch\":\"began\",\"x\":320,\"y\":400}\n"
                                     << "{\"frame\":401,\"touch\":\"ended\",\"x\":320,\"y\":400}\n";
    step = programrun::run((root / "usr/games/pomu-plus").string(),
                           {"--headless", "--frames", "480", "--data-dir", dir / "data", "--replay", dir / "tap.jsonl",
                            "--trace", dir / "trace.jsonl"},
                           dir);
    ASSERT_EQ(step.status, 0) << step.err;
    std::vector<std::string> layers;
    for (const Json::Value& e : programrun::eventsOf(programrun::readTrace(dir / "trace.jsonl"), "scene"))
        layers.push_back(e["layer"].asString());
    EXPECT_EQ(layers, (std::vector<std::string>{"title", "menu"}));
    EXPECT_EQ(logLinesWith(dir / "trace.jsonl", "cannot be opened"), std::vector<std::string>{});
    step = programrun::run((root / "usr/games/pomu-stages").string(),
                           {"check", (root / "usr/share/games/pomu-plus/Resources/data/lvl5.csv").string()}, dir);
    EXPECT_EQ(step.status, 0) << step.out << step.err;

    expectCjkTextWithoutSystemCjkFonts(root, dir);
    expectHardenedPrograms(root, dir);
    expectDocuments(root, dir);

    // lintian shows nothing above its notes (I:) and pedantic remarks (P:).
    step = programrun::run("/usr/bin/lintian", {"--pedantic", "--display-info", deb}, dir);
    EXPECT_EQ(step.status, 0) << step.out << step.err;
    std::istringstream tags(step.out);
    for (std::string line; std::getline(tags, line);)
        EXPECT_TRUE(line.rfind("I: ", 0) == 0 || line.rfind("P: ", 0) == 0) << line;
    step = programrun::run("/usr/bin/appstreamcli",
                           {"validate", "--pedantic", "--no-net",
                            (root / "usr/share/metainfo/com.pomu.plus.metainfo.xml").string()},
                           dir);
    EXPECT_EQ(step.status, 0) << step.out << step.err;
    EXPECT_EQ(step.out, "✔ Validation was successful.\n") << step.err;
    step = programrun::run("/usr/bin/desktop-file-validate",
                           {(root / "usr/share/applications/com.pomu.plus.desktop").string()}, dir);
    EXPECT_EQ(step.status, 0) << step.err;
    EXPECT_EQ(step.out + step.err, "");
}

}  // namespace
