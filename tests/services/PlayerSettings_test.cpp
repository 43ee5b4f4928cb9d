// The player's choices in the data folder's settings.json: what each member
// reads as, a bad one falling back to its default while the others stand,
// the file written and read again, and what the choices are handed to.

#include <gtest/gtest.h>

#include <fstream>

#include "engine/platform/Application.h"
#include "services/Motion.h"
#include "services/PlayerSettings.h"
#include "services/Settings.h"
#include "support/TestGame.h"

// Follows the player's choices from JSON text to the parts of the game that use them. Parsing is
// tested alone first, with one row for each kind of bad value. Then load() and save() go through a
// real settings.json in the game's folder, and finally apply() and reset() are checked by asking
// the engine, Motion and Settings what they now use. The last two tests share the PlayerSettings
// singleton, so values have to be reset before a reload can prove anything.
TEST(PlayerSettings, EachMemberReadsOrTakesItsDefaultAlone) {
    // The table keeps only a pointer into this string, so it has to outlive the loop. Parsing it
    // must end in one reported problem, not in an exception or an exhausted stack.
    const std::string deep(100000, '[');
    struct Case {
        const char* name;
        const char* text;
        std::string language;
        bool reducedMotion;
        bool colourBlind;
        std::string displayName;
        std::string service;
        size_t problems;
    } cases[] = {
        {"every choice", R"({"language":"ko","reducedMotion":true,"colourBlindPalette":true,
            "displayName":"ぽむ","stageServiceUrl":"https://stages.example.org"})",
         "ko", true, true, "ぽむ", "https://stages.example.org/", 0},
        {"empty object", "{}", "", false, false, "", "", 0},
        {"empty texts are the defaults", R"({"language":"","displayName":"","stageServiceUrl":""})", "", false, false,
         "", "", 0},
        {"a language the table lacks", R"({"language":"fr","reducedMotion":true})", "", true, false, "", "", 1},
        {"a bool as a string", R"({"reducedMotion":"yes","colourBlindPalette":true})", "", false, true, "", "", 1},
        {"a name too long", R"({"displayName":"abcdefghijklmnopqrstu","language":"ja"})", "ja", false, false, "", "",
         1},
        {"a name with a line break", R"({"displayName":"a\nb"})", "", false, false, "", "", 1},
        {"a file URL for the service", R"({"stageServiceUrl":"file:///etc/","displayName":"Ann"})", "", false,
         false, "Ann", "", 1},
        {"a number for a text", R"({"language":3})", "", false, false, "", "", 1},
        {"not an object", "[1,2]", "", false, false, "", "", 1},
        {"not JSON", "{\"language\":", "", false, false, "", "", 1},
        {"nesting deeper than the reader allows", deep.c_str(), "", false, false, "", "", 1},
    };
    for (const Case& c : cases) {
        // A new list for each row, so the count below belongs to that row alone.
        std::vector<std::string> problems;
        const PlayerSettings read = PlayerSettings::parse(c.text, problems);
        EXPECT_EQ(read.language, c.language) << c.name;
        EXPECT_EQ(read.reducedMotion, c.reducedMotion) << c.name;
        EXPECT_EQ(read.colourBlindPalette, c.colourBlind) << c.name;
        EXPECT_EQ(read.displayName, c.displayName) << c.name;
        EXPECT_EQ(read.stageServiceUrl, c.service) << c.name;
        // One problem is counted for each refused member. Text that cannot be read as an object
        // counts as one too, and leaves every choice at its default.
        EXPECT_EQ(problems.size(), c.problems) << c.name;
    }
}

TEST(PlayerSettings, WrittenChoicesReadBackWithTheMembersALaterVersionKept) {
    runGame([](TestGame& game) {
        const std::string path = game.dir.string() + "/settings.json";
        // Three kinds of member at once: a valid choice, one that PlayerSettings does not know,
        // and one with a wrong type.
        std::ofstream(path) << R"({"language":"zh","musicVolume":0.25,"reducedMotion":"bad"})";
        PlayerSettings& choices = PlayerSettings::instance();
        choices.load();
        EXPECT_EQ(choices.language, "zh");
        EXPECT_FALSE(choices.reducedMotion);
        EXPECT_TRUE(game.logged("settings.json: \"reducedMotion\" must be true or false (the default is used)"));
        choices.colourBlindPalette = true;
        choices.displayName = "Pomu";
        ASSERT_TRUE(choices.save());

        // Clears the values in memory, so what is checked next can only have come from the saved
        // file.
        choices.reset();
        choices.load();
        EXPECT_EQ(choices.language, "zh");
        EXPECT_TRUE(choices.colourBlindPalette);
        EXPECT_EQ(choices.displayName, "Pomu");
        std::ifstream file(path);
        // The extra parentheses keep this from being parsed as a function declaration.
        const std::string text((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
        // save() has to carry the unknown member over instead of writing only its own. The spaces
        // around the colon are part of the match, so a change of JSON writer style would fail
        // here.
        EXPECT_NE(text.find("\"musicVolume\" : 0.25"), std::string::npos) << text;
    });
}

TEST(PlayerSettings, ChoicesReachTheLanguageMotionAndService) {
    runGame([](TestGame&) {
        engine::setLanguage("ja");
        Settings::instance().resetToDefaults();
        std::string why;
        // The settings' own service, which the player's choice covers for a while and which must
        // come back after the reset.
        ASSERT_TRUE(Settings::instance().setStageServiceUrl("http://127.0.0.1:9/", why));
        PlayerSettings& choices = PlayerSettings::instance();
        choices.language = "ko";
        choices.reducedMotion = true;
        choices.stageServiceUrl = "https://mine.example.org/";
        choices.apply();
        EXPECT_EQ(engine::currentLanguage(), engine::Language::Korean);
        EXPECT_TRUE(Motion::reduced());
        EXPECT_EQ(Settings::instance().stageService(), "https://mine.example.org/");

        // No apply() follows: reset() itself has to undo what was handed out, not just clear the
        // fields.
        choices.reset();  // the device's language, motion and the settings' service again
        EXPECT_EQ(engine::currentLanguage(), engine::Language::Japanese);
        EXPECT_FALSE(Motion::reduced());
        EXPECT_EQ(Settings::instance().stageService(), "http://127.0.0.1:9/");
        engine::setLanguage("");
    });
}
