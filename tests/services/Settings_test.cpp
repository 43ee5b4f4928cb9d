// The settings file: defaults, overrides, malformed files and the server base URL.

#include <gtest/gtest.h>

#include <fstream>

#include "services/Settings.h"
#include "support/TestGame.h"

namespace {

// Puts the text in the running game's folder and returns the path, so a call can be passed
// straight to load() and the path looked for in its error message.
std::string write(TestGame& game, const std::string& text) {
    const std::string path = game.dir.string() + "/settings.json";
    std::ofstream(path) << text;
    return path;
}

}  // namespace

TEST(Settings, MissingFileKeepsTheDefaults) {
    runGame([](TestGame& game) {
        Settings& settings = Settings::instance();
        std::string error;
        // A file that does not exist is no failure: load() returns true and leaves the error
        // empty.
        EXPECT_TRUE(settings.load(game.dir.string() + "/none.json", error));
        EXPECT_EQ(error, "");
        EXPECT_EQ(settings.siblingPackage, "com.pomu.original");
        EXPECT_EQ(settings.siblingScheme, "pomu://");
        EXPECT_EQ(settings.siblingStoreUrl, "https://play.google.com/store/apps/details?id=com.pomu.original");
        EXPECT_EQ(settings.storeUrl, "https://play.google.com/store/apps/details?id=com.pomu.plus");
        EXPECT_EQ(settings.reviewUrl, "https://play.google.com/store/apps/details?id=com.pomu.plus&reviewId=0");
        EXPECT_EQ(settings.serverBaseUrl, "");
        // Empty means that no file has said whether the sibling is installed, which is different
        // from a stated false.
        EXPECT_EQ(settings.siblingInstalled, std::nullopt);
    });
}

TEST(Settings, FileOverridesWhatItNames) {
    runGame([](TestGame& game) {
        Settings& settings = Settings::instance();
        std::string error;
        ASSERT_TRUE(settings.load(write(game, R"({"serverBaseUrl": "http://127.0.0.1:8080/pomu",
                                                  "siblingScheme": "pomu-original://",
                                                  "siblingInstalled": false})"),
                                  error))
            << error;
        // The base is stored with a closing slash, so /pomu becomes /pomu/ and relative paths can
        // be appended to it.
        EXPECT_EQ(settings.serverBaseUrl, "http://127.0.0.1:8080/pomu/");
        EXPECT_EQ(settings.serverBase(), "http://127.0.0.1:8080/pomu/");
        EXPECT_EQ(settings.siblingScheme, "pomu-original://");
        EXPECT_EQ(settings.siblingPackage, "com.pomu.original");
        // An empty optional does not equal false, so this also proves that the value was set.
        EXPECT_EQ(settings.siblingInstalled, false);
    });
}

TEST(Settings, BadFilesAreReportedWithPathAndLineAndChangeNothing) {
    struct Case {
        // `where` is a colon and the line number, expected directly after the path in the message.
        // A missing colon on the third line, for example, gives ":3".
        std::string text, where;
    };
    const Case cases[] = {
        {"{\n  \"storeUrl\": \"https://a/\",\n  \"reviewUrl\" \"x\"\n}", ":3"},
        {"{\n  \"storeUrl\": \"https://a/\",\n  \"siblingPackage\": 7\n}", ":3"},
        {"{\"storeUrl\": \"https://a/\",\n\"serverBaseUrl\": \"ftp://host/\"}", ":2"},
        {"{\"storeUrl\": \"https://a/\",\n\n\"serverBaseUrl\": \"http://127.0.0.1:1/\\u0000.example.org/\"}", ":3"},
        {"{\"storeUrl\": \"https://a/\",\n\"stageServiceUrl\": \"file:///srv/\"}", ":2"},
        {"[1, 2]", ":1"},
        {"{\"storeUrl\": \"https://a/\",\n\"siblingInstalled\": \"yes\"}", ":2"},
    };
    for (const Case& c : cases) {
        runGame([&](TestGame& game) {
            Settings& settings = Settings::instance();
            std::string error;
            const std::string path = write(game, c.text);
            EXPECT_FALSE(settings.load(path, error));
            EXPECT_NE(error.find(path + c.where), std::string::npos) << error;
            // Most rows name a valid storeUrl ahead of the fault. The default must still stand, so
            // load() may not store members one by one as it reads them.
            EXPECT_EQ(settings.storeUrl, "https://play.google.com/store/apps/details?id=com.pomu.plus");
        });
    }
}

TEST(Settings, ServerBaseUrlFromOutside) {
    struct Case {
        std::string given;
        bool ok;
        std::string stored;
    };
    const Case cases[] = {
        {"http://host", true, "http://host/"},
        {"https://host/stages/", true, "https://host/stages/"},
        {"file:///srv/pomu", true, "file:///srv/pomu/"},
        {"ftp://host/", false, ""},
        {"javascript:alert(1)", false, ""},
        {"host/", false, ""},
        {std::string("http://127.0.0.1:1/\0.example.org/", 33), false, ""},
    };
    for (const Case& c : cases) {
        // A local object, so an address stored by one row cannot be mistaken for the result of the
        // next.
        Settings settings;
        std::string error;
        EXPECT_EQ(settings.setServerBaseUrl(c.given, error), c.ok) << c.given;
        EXPECT_EQ(settings.serverBaseUrl, c.stored);
        // The error is filled exactly when the address is refused.
        EXPECT_EQ(error.empty(), c.ok);
    }
}

TEST(Settings, WithoutAServerTheBundledStageFolderIsTheBase) {
    runGame([](TestGame& game) {
        std::filesystem::create_directories(game.dir / "packed" / "server");
        // Only the second folder exists and holds `server`, so the base is found by going through
        // the search paths in order.
        engine::FileUtils::instance().setSearchPaths({game.dir.string() + "/empty/", game.dir.string() + "/packed/"});
        EXPECT_EQ(Settings::instance().serverBase(), "file://" + game.dir.string() + "/packed/server/");

        // A bundled folder elsewhere (a web page's, beside it) stands in for the packed one,
        // and a configured server still comes first.
        Settings& settings = Settings::instance();
        std::string error;
        // Tried first, while no bundled address is set; the error text has to say what an address
        // must start with.
        EXPECT_FALSE(settings.setBundledServerUrl("ftp://example.com/server", error));
        EXPECT_NE(error.find("must start with"), std::string::npos) << error;
        ASSERT_TRUE(settings.setBundledServerUrl("http://127.0.0.1:8000/game/server", error)) << error;
        EXPECT_EQ(settings.serverBase(), "http://127.0.0.1:8000/game/server/");
        ASSERT_TRUE(settings.setServerBaseUrl("https://stages.example.org", error)) << error;
        EXPECT_EQ(settings.serverBase(), "https://stages.example.org/");
    });
}

TEST(Settings, TheStageServiceIsTheSettingElseTheNetworkedGameServerElseThePagesOrigin) {
    struct Case {
        const char* service;
        const char* server;
        const char* origin;
        const char* used;
    } cases[] = {
        {"https://players.example.org", "https://stages.example.org/pomu", "https://page.example.org/",
         "https://players.example.org/"},
        {"", "http://127.0.0.1:8090", "https://page.example.org/", "http://127.0.0.1:8090/"},
        {"", "file:///srv/pomu", "https://page.example.org/", "https://page.example.org/"},
        {"", "", "", ""},  // the desktop without a networked server: no service
    };
    for (const Case& c : cases) {
        // A new object per row, because an address left from an earlier row would take its place
        // in the order of choice.
        Settings settings;
        std::string error;
        if (*c.service) {
            ASSERT_TRUE(settings.setStageServiceUrl(c.service, error)) << error;
        }
        if (*c.server) {
            ASSERT_TRUE(settings.setServerBaseUrl(c.server, error)) << error;
        }
        if (*c.origin) {
            ASSERT_TRUE(settings.setOriginServiceUrl(c.origin, error)) << error;
        }
        // In the third row the game server is a file address, which cannot serve requests, so the
        // page's origin is used instead.
        EXPECT_EQ(settings.stageService(), c.used) << c.service << " " << c.server;
    }
    Settings settings;
    std::string error;
    // Both setters accept only http and https. "null" is what browsers give as the origin of a
    // page without one. The last two have a space in the path and a byte outside ASCII in the
    // port.
    for (const char* refused : {"file:///srv/", "ftp://host/", "null/", "http://host/a b/", "http://host:808\xce/"}) {
        EXPECT_FALSE(settings.setStageServiceUrl(refused, error)) << refused;
        EXPECT_FALSE(settings.setOriginServiceUrl(refused, error)) << refused;
    }
    // Nothing refused was stored by either setter, so there is still no service.
    EXPECT_EQ(settings.stageService(), "");
}

TEST(Settings, DefaultPathFollowsXdgConfigHome) {
    const char* saved = std::getenv("XDG_CONFIG_HOME");
    // Copied before setenv, which may invalidate the pointer that getenv returned; afterwards
    // `saved` is used only to tell whether the variable was set.
    const std::string keep = saved ? saved : "";
    setenv("XDG_CONFIG_HOME", "/tmp/pomu-config", 1);
    EXPECT_EQ(Settings::defaultPath(), "/tmp/pomu-config/pomu-plus/settings.json");
    unsetenv("XDG_CONFIG_HOME");
    // Without the variable the path falls back to .config under HOME, which has to be set where
    // the tests run.
    EXPECT_EQ(Settings::defaultPath(), std::string(std::getenv("HOME")) + "/.config/pomu-plus/settings.json");
    // If the variable was not set at the start, the unsetenv above has already restored that
    // state.
    if (saved) setenv("XDG_CONFIG_HOME", keep.c_str(), 1);
}
