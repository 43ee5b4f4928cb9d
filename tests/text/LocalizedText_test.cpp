// Text by message key: the language mapping, the base-text fallback, the font
// choice, missing keys, splitting, and the packed string table's keys.

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>

#include "engine/io/PropertyList.h"
#include "engine/platform/Application.h"
#include "overlays/LocalizedLabel.h"
#include "support/TestGame.h"
#include "text/Utility.h"

namespace {

TestGameOptions withFixtureTable() {
    TestGameOptions options;
    // These paths are searched before the packed resources, so the fixture's table hides the
    // packed one.
    options.searchFirst = {std::string(POMU_TEST_FIXTURES) + "/ui/strings/"};
    return options;
}

bool usesAppFont(const LocalizedLabel& label) {
    // Looks for the font's name anywhere in the path, so a folder in front of it does not matter.
    return label.fontPath().find(LocalizedLabel::kAppFont) != std::string::npos;
}

}  // namespace

TEST(LocalizedText, LanguageDecidesTextBaseFlagAndFont) {
    // isBase is the flag the label should report, not whether its text equals the base text: "fr"
    // with MARKED shows the base text "Hello" and still expects false, while FIXED expects true.
    struct Case {
        const char* language;
        const char* key;
        const char* text;
        bool isBase, appFont;
    };
    const Case cases[] = {
        {"ja", "JA_EMPTY", "Base", true, true},       // empty translation: base text in the app font
        {"ja", "MARKED", "こんにちは", false, false},
        {"ko", "MARKED", "안녕하세요", false, false},
        {"zh", "PLAIN", "普通", false, false},
        {"en", "MARKED", "Hello", false, true},       // English: every marked key in the app font
        {"en", "PLAIN", "Plain", false, false},       // ... unmarked keys in the system font
        {"fr", "MARKED", "Hello", false, false},      // French has no dictionary: base text, system font
        {"fr", "FIXED", "Fixed", true, true},         // untranslated key: base text in the app font
    };
    for (const Case& c : cases) {
        runGame([&](TestGame&) {
            engine::setLanguage(c.language);
            // Traces belong to the thread that sets them, and runGame runs this body on its own
            // thread, so the trace has to be set in here.
            SCOPED_TRACE(std::string(c.language) + " " + c.key);
            EXPECT_EQ(Utility::getLocalizedString(c.key), c.text);
            auto label = LocalizedLabel::create(c.key, 26);
            EXPECT_EQ(label->string(), c.text);
            EXPECT_EQ(label->isBaseText(), c.isBase);
            EXPECT_EQ(usesAppFont(*label), c.appFont) << label->fontPath();
            // The font is made at twice the asked size and the label scaled by half: 26 becomes
            // 52, and 52 * 0.5 shows as 26 again.
            EXPECT_FLOAT_EQ(label->fontSize(), 52);
            EXPECT_FLOAT_EQ(label->scaleX(), 0.5f);
            // TestGame does not put the language back, so each case clears its own choice.
            engine::setLanguage("");
        }, withFixtureTable());
    }
}

TEST(LocalizedText, MissingKeyGivesEmptyTextAndALogLineNamingIt) {
    runGame([](TestGame& game) {
        EXPECT_EQ(Utility::getLocalizedString("NOT_A_KEY"), "");
        EXPECT_TRUE(game.logged("NOT_A_KEY"));
        // An unknown key still yields a usable label, with empty text, and not a null pointer.
        auto label = LocalizedLabel::create("NOT_A_KEY", 20);
        EXPECT_EQ(label->string(), "");
    }, withFixtureTable());
}

// The table is read once and kept; a table rewritten on disk, or another one
// found first on the search path, is read again at the next look-up.
TEST(LocalizedText, ARewrittenOrAnotherTableIsReadAgain) {
    namespace fs = std::filesystem;
    // The process id keeps test processes that run at the same time out of each other's folder.
    const fs::path dir = fs::temp_directory_path() / ("pomu-strings-" + std::to_string(::getpid()));
    fs::create_directories(dir / "data");
    // The first two dictionaries are empty, so the look-up has to fall back to the third, which
    // holds YES. The stream is a temporary: the file is flushed and closed when the statement
    // ends, before the next look-up reads it.
    auto writeTable = [&](const std::string& text) {
        std::ofstream(dir / "data/str.plist")
            << "<?xml version=\"1.0\"?><plist version=\"1.0\"><array><dict/><dict/><dict><key>YES</key><string>"
            << text << "</string></dict></array></plist>";
    };
    // Taken from the packed file itself, so rewording the text there does not break the test.
    const std::string packed =
        engine::readValueVectorFile(std::string(POMU_RESOURCE_DIR) + "/data/str.plist").at(2).asMap().at("YES").asString();
    writeTable("first");
    TestGameOptions options;
    options.searchFirst = {dir.string() + "/"};
    runGame([&](TestGame&) {
        EXPECT_EQ(Utility::getLocalizedString("YES"), "first");
        // The new text has 15 characters against 5, so the file's size changes even if both writes
        // get the same timestamp.
        writeTable("the second text");
        EXPECT_EQ(Utility::getLocalizedString("YES"), "the second text");
        // With this table gone, the packed one is the next on the search path.
        fs::remove(dir / "data/str.plist");
        EXPECT_EQ(Utility::getLocalizedString("YES"), packed);
    }, options);
    fs::remove_all(dir);
}

TEST(LocalizedText, RawStringLabelIsBaseTextInTheSystemFont) {
    // Needs no fixture table, since the label gets its text directly and not by key.
    runGame([](TestGame&) {
        engine::setLanguage("ja");
        auto label = LocalizedLabel::createWithString("OK", 36);
        EXPECT_EQ(label->string(), "OK");
        EXPECT_TRUE(label->isBaseText());
        EXPECT_EQ(label->fontPath(), "");
        EXPECT_FLOAT_EQ(label->fontSize(), 72);
        label->setLocalizedFont(72);  // base text: the app font even on a Japanese device
        EXPECT_TRUE(usesAppFont(*label));
        engine::setLanguage("");
    });
}

TEST(Utility, SplitKeepsEmptyFieldsAndTheTextAfterTheLastDelimiter) {
    // Each character of `delimiters` splits on its own, and n delimiters found give n + 1 pieces.
    // "h\n1,2\r\n" holds three of them and gives four pieces, the last one empty; "\r" is no
    // delimiter and stays in "2\r". Empty text gives one empty piece.
    struct Case {
        std::string text, delimiters;
        std::vector<std::string> pieces;
    };
    const Case cases[] = {
        {"a,,b", ",", {"a", "", "b"}},
        {"a,", ",", {"a", ""}},
        {"", ",", {""}},
        {"3+4+12", "+", {"3", "4", "12"}},
        {"h\n1,2\r\n", ",\n", {"h", "1", "2\r", ""}},
        {"no delimiter", ",", {"no delimiter"}},
    };
    for (const Case& c : cases) {
        std::vector<std::string> pieces;
        for (const engine::Value& v : Utility::getInstance()->split(c.text, c.delimiters)) {
            // Pieces stay strings even when they look like numbers; turning "12" into 12 is left
            // to the caller.
            EXPECT_EQ(v.type(), engine::Value::Type::String);
            pieces.push_back(v.asString());
        }
        EXPECT_EQ(pieces, c.pieces) << c.text;
    }
}

TEST(LocalizedText, PackedTableHoldsEveryKeyTheGameUses) {
    // Reads the file directly and not through Utility, whose fallback would hide a key absent from
    // one dictionary.
    const engine::ValueVector table =
        engine::readValueVectorFile(std::string(POMU_RESOURCE_DIR) + "/data/str.plist");
    // Fatal, because the loops below index the table without checking its size.
    ASSERT_GE(table.size(), 6u);
    // Kept by hand: a key new to the game is checked once it is added here.
    const char* keys[] = {"ERROR", "NETWORK_ERROR", "NO_STAGES", "NEED_POINT", "SELECT_BALL",
                          "SHARE_SELECT_1", "SHARE_SELECT_2", "SHARE_CLEAR_1", "TUTORIAL", "TUTORIAL_1",
                          "TUTORIAL_2", "TUTORIAL_3", "TUTORIAL_4", "REVIEW", "REVIEW_TEXT", "YES", "NO",
                          "OPEN_SUNDAY"};
    for (const char* key : keys) {
        for (size_t dictionary = 0; dictionary < 3; ++dictionary) {
            EXPECT_TRUE(table[dictionary].asMap().count(key)) << key << " in dictionary " << dictionary;
        }
        // Text is required in dictionary 2 alone, because look-ups fall back to it; an empty entry
        // in the others is allowed and shows the base text.
        EXPECT_FALSE(table[2].asMap().at(key).asString().empty()) << key;
    }
}
