// The desktop host: which links it opens and how (an argument vector, no
// shell), the share page and the copied picture, the analytics file and the
// installed check through the XDG folders and PATH.

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <fstream>
#include <optional>
#include <sstream>

#include <json/json.h>

#include "DesktopHost.h"
#include "engine/base/Clock.h"
#include "services/Settings.h"
#include "support/TestGame.h"

namespace {

// A file that does not exist gives the same empty string as an empty one. The tests below rely on
// this: when no program was launched, "opened" was never created, and the comparison with "" still
// holds.
std::string readFile(const std::filesystem::path& path) {
    std::ifstream in(path);
    return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

// A small program that appends each of its arguments, one per line, to `log`.
std::string fakeProgram(const std::filesystem::path& dir, const std::string& name, const std::string& body) {
    const std::filesystem::path path = dir / name;
    // The temporary stream closes at the end of this statement, so the whole script is on disk
    // before it is made executable and run.
    std::ofstream(path) << "#!/bin/sh\n" << body << "\n";
    chmod(path.c_str(), 0755);
    return path.string();
}

// Stands in for the two outside programs. The opener writes one line per argument it receives, so
// a link split into two arguments would show up as two lines. An empty `pictures` makes the folder
// query exit with 1, the case of a desktop that names no pictures folder.
DesktopHost::Programs fakePrograms(TestGame& game, const std::string& pictures) {
    DesktopHost::Programs programs;
    // The quoted "$@" keeps an argument with spaces whole. The log path is pasted into the script
    // without quotes, so game.dir must hold no spaces or shell characters.
    programs.opener = fakeProgram(game.dir, "opener", "for a in \"$@\"; do printf '%s\\n' \"$a\" >> " +
                                                          game.dir.string() + "/opened; done");
    programs.userDir = fakeProgram(game.dir, "userdir", pictures.empty() ? "exit 1" : "echo " + pictures);
    return programs;
}

// Sets an environment variable for one scope.
class ScopedEnv {
public:
    // Only the pointer to the name is kept, so the name must outlive the object; the callers here
    // pass string literals.
    ScopedEnv(const char* name, const std::string& value) : name_(name) {
        // The old value is copied before setenv runs, because the pointer from getenv may no
        // longer be valid after the variable changes.
        if (const char* old = std::getenv(name)) old_ = old;
        setenv(name, value.c_str(), 1);
    }
    ~ScopedEnv() {
        // An empty optional means the variable did not exist before. It is then removed, since a
        // variable set to "" is not the same as an unset one.
        if (old_) setenv(name_, old_->c_str(), 1); else unsetenv(name_);
    }

private:
    const char* name_;
    std::optional<std::string> old_;
};

}  // namespace

TEST(DesktopHost, OpensOnlyWebAndSiblingLinksAsOneArgument) {
    struct Case {
        std::string url;
        bool opened;
    };
    // The first link carries a space, a semicolon and a redirection, so a shell or a split at
    // spaces would change the logged line. The upper-case HTTPS entry pins down that the scheme is
    // matched by exact case.
    const Case cases[] = {
        {"https://example.com/a b;echo hi>x", true},
        {"http://example.com/", true},
        {"pomu://stage/3", true},
        {"file:///etc/passwd", false},
        {"javascript:alert(1)", false},
        {"--help", false},
        {"HTTPS://example.com/", false},
        {"", false},
    };
    for (const Case& c : cases) {
        // Each case needs a folder of its own: the refused links expect an empty log, which a file
        // left by the accepted ones would spoil.
        runGame([&](TestGame& game) {
            DesktopHost host(fakePrograms(game, ""));
            host.openBrowser(c.url);
            // The opener runs as a separate process, so its log may be read only after it has
            // ended.
            host.waitForLaunched();
            EXPECT_EQ(readFile(game.dir / "opened"), c.opened ? c.url + "\n" : "") << c.url;
            EXPECT_EQ(game.logged("refused"), !c.opened) << c.url;
        });
    }
}

// Checks the scheme at two points: when the settings file is loaded, and again when a link is
// opened with a scheme that was assigned directly.
TEST(DesktopHost, ASiblingSchemeThatIsNoUriSchemeOpensNothing) {
    struct Case {
        std::string scheme, link;  // the setting, and a link that starts with it
        bool accepted;
    };
    const Case cases[] = {
        {"-", "--help", false},
        {"/", "/etc/passwd", false},
        {"file:", "file:///etc/shadow", false},
        {"FILE://", "FILE:///etc/shadow", false},
        {"javascript:", "javascript:alert(1)", false},
        {"data:", "data:text/html,<script>", false},
        {"pomu", "pomu-x --help", false},
        {"1pomu://", "1pomu://stage", false},
        {"", "--help", false},
        {"pomu-original+x.y:", "pomu-original+x.y:stage/3", true},
    };
    for (const Case& c : cases) {
        runGame([&](TestGame& game) {
            const std::filesystem::path bin = game.dir / "bin";
            std::filesystem::create_directories(bin);
            fakeProgram(bin, "xdg-open", "for a in \"$@\"; do printf '%s\\n' \"$a\" >> " + game.dir.string() +
                                             "/opened; done");
            // The test's folder comes first, so the fake xdg-open is found ahead of an installed
            // one. This must be in place before the host below, which is built without explicit
            // programs.
            ScopedEnv path("PATH", bin.string() + ":/usr/bin:/bin");

            // The setting, and a store link it would let through, from a settings file.
            const std::filesystem::path file = game.dir / "settings.json";
            std::ofstream(file) << "{\n  \"siblingStoreUrl\": \"" << c.link << "\",\n  \"siblingScheme\": \""
                                << c.scheme << "\"\n}\n";
            Settings& settings = Settings::instance();
            std::string error;
            EXPECT_EQ(settings.load(file.string(), error), c.accepted) << c.scheme;
            if (!c.accepted) {
                EXPECT_NE(error.find(file.string() + ":3: \"siblingScheme\""), std::string::npos) << error;
                // A rejected value must leave the default in force.
                EXPECT_EQ(settings.siblingScheme, "pomu://");
            }
            DesktopHost host;
            const auto open = [&host](const std::string& url) {  // one at a time, so the log keeps their order
                host.openBrowser(url);
                host.waitForLaunched();
            };
            open(settings.siblingStoreUrl);
            open(settings.siblingScheme);
            // Set without the file's check, the setting still opens nothing.
            settings.siblingScheme = c.scheme;
            open(c.link);

            // An accepted scheme logs three lines: the store link, the bare scheme and the link
            // again. A rejected one logs two, the store link still held in the settings and the
            // default scheme, because the third open must add nothing.
            const std::string expected = c.accepted ? c.link + "\n" + c.scheme + "\n" + c.link + "\n"
                                                    : settings.siblingStoreUrl + "\npomu://\n";
            EXPECT_EQ(readFile(game.dir / "opened"), expected) << c.scheme;
        });
    }
}

TEST(DesktopHost, ShareOpensTheWebShareAndCopiesThePicture) {
    for (bool hasPicturesFolder : {true, false}) {
        runGame([&](TestGame& game) {
            const std::filesystem::path pictures = game.dir / "Pictures";
            // The folder exists in both rounds, so only the answer of the folder program decides
            // where the copy goes.
            std::filesystem::create_directories(pictures);
            DesktopHost host(fakePrograms(game, hasPicturesFolder ? pictures.string() : ""));
            const std::string shot = game.dir.string() + "/screenshot.png";
            std::ofstream(shot) << "picture bytes";

            host.openTweetDialogWithImage("ステージ 12 clear! #pomu&co", shot, 1);
            host.waitForLaunched();
            // The text is percent-encoded byte by byte as UTF-8, so ス becomes %E3%82%B9. A space
            // becomes %20, and # and & become %23 and %26; left bare they would start a fragment
            // or end the text parameter.
            EXPECT_EQ(readFile(game.dir / "opened"),
                      "https://twitter.com/intent/tweet?text=%E3%82%B9%E3%83%86%E3%83%BC%E3%82%B8%2012"
                      "%20clear%21%20%23pomu%26co\n");
            // The name carries the game clock's whole seconds, so it matches only while the clock
            // is still in the second of the copy.
            const std::string name = "pomu-plus-" + std::to_string(game.clock().wallSecondsWhole()) + ".png";
            const std::filesystem::path copied = (hasPicturesFolder ? pictures : game.dir) / name;
            EXPECT_EQ(readFile(copied), "picture bytes") << copied;
        });
    }
}

TEST(DesktopHost, EventsAreAppendedAsJsonLines) {
    runGame([](TestGame& game) {
        DesktopHost host;
        host.sendEvent("Pomu+【メニュー】", "", "", 9999);
        game.clock().shiftWall(5);
        host.sendEvent("Pomu+【シェア（他）】", "Twitter", "Twitter", 1);
        std::ifstream in(game.dir / "analytics.jsonl");
        std::vector<Json::Value> lines;
        // Every line has to parse by itself, so an event spread over several lines would fail
        // here.
        for (std::string line; std::getline(in, line);) {
            Json::Value event;
            std::string errors;
            std::istringstream stream(line);
            ASSERT_TRUE(Json::parseFromStream(Json::CharReaderBuilder(), stream, &event, &errors)) << line;
            lines.push_back(event);
        }
        // Stops the test body before the indexing below, which needs both events.
        ASSERT_EQ(lines.size(), 2u);
        EXPECT_EQ(lines[0]["category"], "Pomu+【メニュー】");
        EXPECT_EQ(lines[0]["value"], 9999);
        EXPECT_EQ(lines[1]["action"], "Twitter");
        EXPECT_EQ(lines[1]["label"], "Twitter");
        // Compares the difference, 5 seconds as shifted above, so the starting time does not
        // matter.
        EXPECT_EQ(lines[1]["time"].asInt64() - lines[0]["time"].asInt64(), 5);
    });
}

// A link planted where the host writes is replaced, never written through.
TEST(DesktopHost, ThePictureCopyAndTheEventsNeverWriteThroughALink) {
    runGame([](TestGame& game) {
        const std::filesystem::path pictures = game.dir / "Pictures";
        std::filesystem::create_directories(pictures);
        std::ofstream(game.dir / "victim") << "keep me";
        // Worked out before the host runs, so that the link sits at exactly the name the copy will
        // take.
        const std::string name = "pomu-plus-" + std::to_string(game.clock().wallSecondsWhole()) + ".png";
        std::filesystem::create_symlink(game.dir / "victim", pictures / name);
        std::filesystem::create_symlink(game.dir / "victim", game.dir / "analytics.jsonl");
        const std::string shot = game.dir.string() + "/screenshot.png";
        std::ofstream(shot) << "picture bytes";

        DesktopHost host(fakePrograms(game, pictures.string()));
        host.openTweetDialogWithImage("clear!", shot, 1);
        host.waitForLaunched();
        host.sendEvent("Pomu+【メニュー】", "", "", 9999);
        EXPECT_EQ(readFile(game.dir / "victim"), "keep me");
        // is_symlink looks at the entry itself. Reading the file would follow a link and could not
        // show that it had been replaced.
        EXPECT_FALSE(std::filesystem::is_symlink(pictures / name));
        EXPECT_EQ(readFile(pictures / name), "picture bytes");
        EXPECT_FALSE(std::filesystem::is_symlink(game.dir / "analytics.jsonl"));
        EXPECT_NE(readFile(game.dir / "analytics.jsonl").find("9999"), std::string::npos);
    });
}

TEST(DesktopHost, TheEventsFileKeepsItsNewestEventsWithinItsBound) {
    runGame([](TestGame& game) {
        // Ten bytes with its newline. The loop below therefore stops fewer than ten bytes short of
        // the bound, and the new event cannot fit unless older lines go.
        const std::string old = "{\"old\":1}\n";
        std::string full;
        while (full.size() + old.size() <= DesktopHost::kMaxAnalyticsBytes) full += old;
        std::ofstream(game.dir / "analytics.jsonl") << full;
        DesktopHost host;
        host.sendEvent("Pomu+【メニュー】", "", "", 9999);
        const std::string now = readFile(game.dir / "analytics.jsonl");
        EXPECT_LE(now.size(), DesktopHost::kMaxAnalyticsBytes);
        EXPECT_EQ(now.rfind(old, 0), 0u);  // whole lines went, from the front
        // The search starts 200 bytes before the end, so the new event has to be at the tail.
        EXPECT_NE(now.find("9999", now.size() - 200), std::string::npos);
    });
}

TEST(DesktopHost, InstalledCheckLooksAtDesktopEntriesAndPath) {
    struct Case {
        std::string entryIn;  // "home", "system" or ""
        bool commandOnPath;
        std::string package;
        int expected;
    };
    const Case cases[] = {
        {"home", false, "com.pomu.original", 1},
        {"system", false, "com.pomu.original", 1},
        {"", true, "com.pomu.original", 1},
        {"", false, "com.pomu.original", 0},
        {"home", false, "../com.pomu.original", 0},
    };
    for (const Case& c : cases) {
        runGame([&](TestGame& game) {
            // The system entry goes into the second folder of XDG_DATA_DIRS, so the check must go
            // through the list beyond its first folder.
            const std::filesystem::path home = game.dir / "home", system1 = game.dir / "sys1",
                                        system2 = game.dir / "sys2", bin = game.dir / "bin";
            for (const auto& d : {home, system1, system2, bin}) std::filesystem::create_directories(d / "applications");
            if (!c.entryIn.empty()) {
                std::ofstream((c.entryIn == "home" ? home : system2) / "applications" / "com.pomu.original.desktop")
                    << "[Desktop Entry]\n";
            }
            if (c.commandOnPath) fakeProgram(bin, "pomu", "exit 0");
            ScopedEnv dataHome("XDG_DATA_HOME", home.string());
            ScopedEnv dataDirs("XDG_DATA_DIRS", system1.string() + ":" + system2.string());
            // PATH holds nothing but the test's folder, so a pomu command installed on the machine
            // cannot turn the expected 0 into 1.
            ScopedEnv path("PATH", bin.string());
            EXPECT_EQ(DesktopHost().getUrlSchemeEnabled(c.package), c.expected)
                << c.entryIn << " " << c.commandOnPath << " " << c.package;
        });
    }
}
