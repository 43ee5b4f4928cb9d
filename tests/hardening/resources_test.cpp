// Broken packed files met by the whole game: the string table missing or not
// the table it should be, pictures and sounds missing or not pictures, a level
// file full of junk lines. Each row breaks a copy of the resources, starts the
// game on it and checks what the player sees and that play goes on.
//
// Covered elsewhere and not repeated here: a key missing from a sound table
// (tests/text/LocalizedText_test.cpp), a texture that is no picture
// (tests/engine/render), short lines and fields without a number at the
// reader's level (tests/stagedoc/LevelFile_test.cpp).

#include <gtest/gtest.h>

#include <fstream>

#include "LaunchedGame.h"
#include "engine/audio/Audio.h"
#include "overlays/TarviAlert.h"
#include "support/LoopbackPort.h"

using namespace std::string_literals;

namespace {

/// Plays one attempt of stage 7 from the size choice: the smallest ball
/// dropped in the middle, frames run until the attempt has ended.
void playAnAttempt(LaunchedGame& game) {
    game.openStage(7);
    ASSERT_EQ(game.screen(), "game");
    ASSERT_TRUE(game.chooseSize(0));
    game.seconds(1);
    game.drop(320);
    for (int frame = 0; frame < 60 * 60 && game.gameLayer()->attemptsFinished() == 0; ++frame) game.frames(1);
    EXPECT_EQ(game.gameLayer()->attemptsFinished(), 1);
}

}  // namespace

TEST(BrokenStringTable, AlertsStillShowAndCloseWithEmptyTexts) {
    const std::pair<const char*, std::string> rows[] = {
        {"missing", ""},
        {"not a property list", "\xff\xfe garbage"},
        {"truncated", "<?xml version=\"1.0\"?><plist version=\"1.0\"><array><dict><key>NETWORK_ERROR</key>"},
        {"a dictionary, not the array of dictionaries",
         "<?xml version=\"1.0\"?><plist version=\"1.0\"><dict><key>NETWORK_ERROR</key><string>x</string>"
         "</dict></plist>"},
        {"an array of strings",
         "<?xml version=\"1.0\"?><plist version=\"1.0\"><array><string>a</string><string>b</string>"
         "<string>c</string></array></plist>"},
    };
    for (const auto& [name, table] : rows) {
        ScratchDir scratch;
        LaunchOptions options;
        options.resources = copyOfResources(scratch);
        if (table.empty()) {
            fs::remove(options.resources / "data/str.plist");
        } else {
            writeFile(options.resources / "data/str.plist", table);
        }
        // Nothing listens: the additional stage fails with the network alert.
        options.server = "http://127.0.0.1:" + std::to_string(unusedLoopbackPort()) + "/";
        runLaunched(scratch, options, [](LaunchedGame& game) {
            game.launchToMenu();
            ASSERT_EQ(game.screen(), "menu");
            game.openStage(52);
            ASSERT_TRUE(game.answerRequests());
            EXPECT_EQ(game.screen(), "menu");
            EXPECT_EQ(game.alertMessages(), std::vector<std::string>{""});
            EXPECT_TRUE(game.logged("has no text for the key \"NETWORK_ERROR\""));

            // The close button works without its text, and the grid takes taps again.
            ASSERT_TRUE(TarviAlert::isVisibleAlert());
            TarviAlert::getInstance()->closeButton()->activate();
            EXPECT_FALSE(TarviAlert::isVisibleAlert());
            EXPECT_TRUE(game.tapTile(1));
            game.seconds(1);
            EXPECT_EQ(game.screen(), "game");
        }, name);
    }
}

TEST(MissingPicturesAndSounds, PlayGoesOnWithEmptySpritesAndSilence) {
    ScratchDir scratch;
    LaunchOptions options;
    options.resources = copyOfResources(scratch);
    fs::remove_all(options.resources / "sound");
    fs::remove_all(options.resources / "game/ball");
    writeFile(options.resources / "game/wall.png", "not a picture");
    writeFile(options.resources / "stage/stagebg_off.png", "\x89PNG\r\n\x1a\n"s);
    runLaunched(scratch, options, [](LaunchedGame& game) {
        game.launchToMenu();
        EXPECT_EQ(game.screen(), "menu");
        EXPECT_EQ(game.tappableTiles(), std::vector<int>{1});  // tiles without their picture still react
        playAnAttempt(game);
        EXPECT_FALSE(engine::audio().isMusicPlaying());
        EXPECT_TRUE(game.logged("game/ball"));
        EXPECT_TRUE(game.logged("game/wall.png"));
        EXPECT_TRUE(game.alertMessages().empty());
    });
}

TEST(LevelFileBound, AFileOfEightyTwoBallsIsRefusedByTheGame) {
    ScratchDir scratch;
    LaunchOptions options;
    options.resources = copyOfResources(scratch);
    std::string level = "px,py,mx,my,size\n";
    for (int i = 0; i < 82; ++i) level += std::to_string(1 + i % 9) + "," + std::to_string((i / 9) % 9) + ",0,0,5\n";
    writeFile(options.resources / "data/lvl7.csv", level);
    runLaunched(scratch, options, [](LaunchedGame& game) {
        game.launch();
        game.openStage(7);
        ASSERT_EQ(game.screen(), "game");
        ASSERT_TRUE(game.chooseSize(0));
        game.seconds(1);
        ASSERT_NE(game.gameLayer(), nullptr);
        EXPECT_TRUE(game.gameLayer()->balls().empty());
        EXPECT_TRUE(game.logged("data/lvl7.csv:83: more than 81 balls"));
    });
}

TEST(JunkLevelFile, TheSoundLinesArePlayedAndTheJunkIsNamedInTheLog) {
    ScratchDir scratch;
    LaunchOptions options;
    options.resources = copyOfResources(scratch);
    const std::string junk = "px,py,mx,my,size\n"
                             "5,0,0,2,5\r\n"                                  // a sound ball, CRLF
                             "\n"                                              // empty
                             "1,2\n"                                           // short
                             "\xff\xfe\0zz,,,,\n"s                             // bytes, no numbers
                             "99999999999999999999,-99999999999999999999,2147483647,-2147483648,2147483647\n"
                             "3,1,0,1,-1000\n"                                 // a negative size
                             + std::string(100000, '7') + ",1,1,1,1\n"         // a very long number
                             + "nan,inf,1e9,0x10,+4\n";
    writeFile(options.resources / "data/lvl7.csv", junk);
    runLaunched(scratch, options, [](LaunchedGame& game) {
        game.launch();
        playAnAttempt(game);
        GameLayer* layer = game.gameLayer();
        ASSERT_NE(layer, nullptr);
        EXPECT_EQ(game.screen(), "game");
        EXPECT_TRUE(game.logged("data/lvl7.csv:4: fewer than five fields (2), line skipped"));
        EXPECT_TRUE(game.logged("data/lvl7.csv:5: field \"px\" holds no number"));
        EXPECT_TRUE(game.logged("data/lvl7.csv:9: field \"px\" holds no number: \"nan\""));
    });
}
