// What a flood of hand-overs, an oversized file and a special file in place
// of the stored settings do to the player's data, met by the whole game:
// the stages already cleared stay, every file the game writes reads back,
// a write its reader would refuse is not made (the player is told), and the
// stored settings are stored again once a special file is moved aside.
//
// Covered elsewhere and not repeated here: the link's own limits
// (tests/app/options_test.cpp, tests/app/one_game_test.cpp), junk pieces
// and escapes (tests/hardening/hand_over_test.cpp).

#include <gtest/gtest.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <fstream>

#include "LaunchedGame.h"
#include "engine/io/FileUtils.h"
#include "engine/io/PropertyList.h"
#include "text/HandOver.h"
#include "text/Utility.h"

namespace {

/// `count` stage numbers from `first` on, joined by "+".
std::string stageText(int first, int count) {
    std::string text;
    for (int stage = first; stage < first + count; ++stage) text += (text.empty() ? "" : "+") + std::to_string(stage);
    return text;
}

/// A compact property list (no line breaks, no indentation) of `entries`, as
/// another tool may write it: it reads, but the game's own indented form of
/// the same values is longer.
std::string compactPlist(const std::string& entries) {
    return "<?xml version=\"1.0\" encoding=\"UTF-8\"?><plist version=\"1.0\"><dict>" + entries + "</dict></plist>";
}

/// Dictionary entries of 400-letter strings, `bytes` of them in compact form
/// (few elements: each adds its indentation to the game's form).
std::string compactStrings(size_t bytes) {
    const std::string letters(400, 'v');
    std::string entries;
    for (int i = 0; entries.size() + 430 < bytes; ++i)
        entries += "<key>k" + std::to_string(i) + "</key><string>" + letters + "</string>";
    return entries;
}

}  // namespace

TEST(HandOverFlood, TheStagesAlreadyClearedStayAndTheSaveReadsBack) {
    ScratchDir scratch;
    runLaunched(scratch, {}, [&](LaunchedGame& game) {
        DataManager::getInstance()->sendData("1+2+3+4+5");
        // One text of 120 000 numbers (a page's 1.3 MB fragment, or a web page's
        // link to the host) is refused whole; then 40 texts of 1000 numbers each,
        // as links over the socket would bring them: 40 000 additional stages.
        DataManager::getInstance()->sendData(stageText(51, 120'000));
        EXPECT_EQ(LaunchedGame::clearedStages(), (std::vector<int>{1, 2, 3, 4, 5}));
        for (int link = 0; link < 40; ++link) DataManager::getInstance()->sendData(stageText(51 + link * 1000, 1000));
        EXPECT_TRUE(game.logged("hand-over refused: 120000 pieces"));
        EXPECT_TRUE(game.logged("holds 20000 cleared additional stages, the most it keeps"));

        // The save reads back whole, far inside its reader's bound, with what was cleared first.
        const std::string save = DataManager::saveFilePath();
        EXPECT_LT(fs::file_size(save), engine::FileUtils::kMaxReadBytes / 2);
        const engine::PlistReadResult read = engine::readPropertyListFile(save);
        ASSERT_TRUE(read.ok()) << read.error;
        const engine::ValueVector stages = read.value.asMap().at("dataStage").asVector();
        ASSERT_EQ(stages.size(), 5u + 20'000u);
        for (int stage = 1; stage <= 5; ++stage) EXPECT_EQ(stages[stage - 1].asInt(), stage);
        // The built-in stages are still recorded past the bound.
        DataManager::getInstance()->setStageData(6);
        EXPECT_EQ(DataManager::getInstance()->getStageData().back().asInt(), 6);
        EXPECT_FALSE(fs::exists(save + ".bad"));

        DataManager::getInstance()->setBoolData("pomu_plus_review", true);
        game.launchToMenu();
        EXPECT_EQ(game.screen(), "menu");
        EXPECT_TRUE(game.alertMessages().empty());
    });
}

TEST(OversizedFile, AWriteItsReaderWouldRefuseIsNotMadeTheOldFileStaysAndThePlayerIsTold) {
    // Just inside the 4 MiB bound when compact; more than it when the game indents it.
    const size_t compactBytes = engine::FileUtils::kMaxReadBytes - 50'000;
    struct Row {
        const char* name;
        const char* file;
        std::string text;
    };
    const Row rows[] = {
        {"userDefaults.plist of 4.1 MB", "userDefaults.plist", compactPlist(compactStrings(compactBytes - 200))},
        {"saveData.db of 4.1 MB", "saveData.db",
         compactPlist("<key>dataStage</key><array><integer>1</integer></array>" + compactStrings(compactBytes - 300))},
    };
    for (const Row& row : rows) {
        ScratchDir scratch;
        writeFile(scratch.path / "data" / row.file, row.text);
        ASSERT_LE(row.text.size(), engine::FileUtils::kMaxReadBytes);
        runLaunched(scratch, {}, [&](LaunchedGame& game) {
            // Start-up writes the splash flag and the energy: both writes would
            // pass the bound; neither is made, and the title says so once.
            game.launch();
            game.seconds(2);
            EXPECT_EQ(game.alertMessages(), std::vector<std::string>{Utility::getLocalizedString("SAVE_FAILED")});
            EXPECT_TRUE(game.logged("its reader takes; the file stays as it was"));
            EXPECT_EQ(readFile(scratch.path / "data" / row.file), row.text);
            EXPECT_FALSE(fs::exists(scratch.path / "data" / (std::string(row.file) + ".bad")));
        }, row.name);
        // The next start still reads it.
        runLaunched(scratch, {}, [&](LaunchedGame&) {
            const std::string path = (scratch.path / "data" / row.file).string();
            EXPECT_TRUE(engine::readPropertyListFile(path).ok());
            if (std::string(row.file) == "saveData.db") {
                EXPECT_EQ(LaunchedGame::clearedStages(), std::vector<int>{1});
            }
        }, row.name);
    }
}

namespace {

enum class Special { Fifo, Folder, Socket, LinkToZero };

void plantSpecial(Special kind, const fs::path& path) {
    fs::create_directories(path.parent_path());
    switch (kind) {
        case Special::Fifo: ASSERT_EQ(mkfifo(path.c_str(), 0600), 0); break;
        case Special::Folder: fs::create_directory(path); break;
        case Special::LinkToZero: fs::create_symlink("/dev/zero", path); break;
        case Special::Socket: {
            const int fd = socket(AF_UNIX, SOCK_STREAM, 0);
            sockaddr_un address{};
            address.sun_family = AF_UNIX;
            std::strcpy(address.sun_path, path.c_str());
            ASSERT_EQ(bind(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address), 0);
            close(fd);
            break;
        }
    }
}

}  // namespace

TEST(SpecialSettingsFile, IsMovedAsideAndTheSettingsAreStoredAgain) {
    struct Row {
        const char* name;
        Special kind;
    };
    const Row rows[] = {{"a named pipe", Special::Fifo},
                        {"a folder", Special::Folder},
                        {"a socket", Special::Socket},
                        {"a link to /dev/zero", Special::LinkToZero}};
    for (const Row& row : rows) {
        ScratchDir scratch;
        const fs::path settings = scratch.path / "data" / "userDefaults.plist";
        plantSpecial(row.kind, settings);
        runLaunched(scratch, {}, [&](LaunchedGame& game) {
            game.launchToMenu();
            EXPECT_EQ(game.screen(), "menu");
            EXPECT_TRUE(game.alertMessages().empty()) << "the settings are being saved";
            EXPECT_TRUE(fs::is_regular_file(fs::symlink_status(settings)));
            const engine::PlistReadResult read = engine::readPropertyListFile(settings.string());
            ASSERT_TRUE(read.ok()) << read.error;
            EXPECT_TRUE(read.value.asMap().count("isShowSplash"));
            // What was there is kept aside, as it was.
            const fs::file_status kept = fs::symlink_status(settings.string() + ".bad");
            EXPECT_TRUE(fs::exists(kept));
            EXPECT_FALSE(fs::is_regular_file(kept));
            EXPECT_TRUE(game.logged("kept as userDefaults.plist.bad"));
        }, row.name);
    }
}
