// Bad save data met by the whole game: save files a player has damaged or
// edited, a data directory that cannot be written, and a disk that is full.
// Each row starts the real game on it and checks that it reaches the stage
// grid, what the player sees there (tiles, energy) and what survives.
//
// Covered elsewhere and not repeated here: the read precedence and the .bad
// copy at the store's level (tests/services/DataManager_test.cpp), a broken
// userDefaults.plist set aside (tests/engine/io/UserDefaults_test.cpp), a
// failed atomic write keeping the old file (tests/engine/io/FileUtils_test.cpp),
// --data-dir refusing a folder it cannot use (tests/app/options_test.cpp).

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/resource.h>
#include <unistd.h>

#include <fstream>

#include "LaunchedGame.h"
#include "engine/io/ArrivingFiles.h"
#include "engine/io/PropertyList.h"
#include "text/Utility.h"

namespace {

/// A save file as the game writes it: stages 1 to 5 cleared, 60 points.
std::string soundSaveFile() {
    engine::ValueMap save{{"dataStage", engine::ValueVector{1, 2, 3, 4, 5}},
                          {"dataHistory", engine::ValueVector{}},
                          {"point", 60}};
    return engine::formatPropertyList(engine::Value(save));
}

/// The names in a folder that are temporary files of an atomic write.
int temporaryFiles(const fs::path& dir) {
    int count = 0;
    std::error_code ec;
    for (const auto& entry : fs::directory_iterator(dir, ec))
        count += entry.path().filename().string().find(".tmp-") != std::string::npos;
    return count;
}

struct DamagedSave {
    const char* name;
    std::string file;                 // the whole text of saveData.db
    std::optional<int> storedPoints;  // "point" in userDefaults.plist, if any
    int points;                       // the energy the player sees
    std::vector<int> tiles;           // the tiles that react to taps
    bool keptAsBad;                   // saveData.db.bad holds the damaged file afterwards
    const char* logLine = nullptr;    // a line the game logs about it, if any
};

std::vector<int> upTo(int last) {
    std::vector<int> numbers;
    for (int n = 1; n <= last; ++n) numbers.push_back(n);
    return numbers;
}

}  // namespace

TEST(DamagedSaveFile, TheGameStartsOnWhatCanBeReadAndKeepsTheRest) {
    const std::string sound = soundSaveFile();
    const DamagedSave rows[] = {
        // Cut off mid-way (a crash during a copy): the stored settings still hold the points.
        {"truncated", sound.substr(0, sound.size() / 2), 60, 61, {1}, true},
        {"truncated, no stored copy", sound.substr(0, sound.size() / 2), std::nullopt, 100, {1}, true},
        {"empty", "", 60, 61, {1}, true},
        {"not a property list", "{\"dataStage\":[1,2,3],\"point\":60}", 60, 61, {1}, true},
        {"binary junk", std::string("\x89PNG\r\n\x1a\n\0\0\xff\xfe", 12), 60, 61, {1}, true},
        {"a property list whose root is an array",
         engine::formatPropertyList(engine::Value(engine::ValueVector{1, 2, 3})), 60, 61, {1}, true},
        {"an integer beyond 64 bits",
         "<?xml version=\"1.0\"?><plist version=\"1.0\"><dict><key>dataStage</key><array>"
         "<integer>99999999999999999999</integer></array></dict></plist>",
         60, 61, {1}, true},
        // Edited by hand: values of the wrong type are converted as the store reads them.
        {"wrong value types",
         "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<plist version=\"1.0\"><dict>"
         "<key>point</key><string>40</string>"
         "<key>maxStage</key><true/>"
         "<key>dataStage</key><array><string>1</string><real>2.0</real><string>3abc</string>"
         "<integer>4</integer><dict/><string>five</string><integer>5</integer></array>"
         "</dict></plist>",
         std::nullopt, 41, upTo(10), false},
        {"a string where the stage list belongs",
         "<?xml version=\"1.0\"?><plist version=\"1.0\"><dict><key>dataStage</key><string>1,2,3</string>"
         "<key>point</key><integer>70</integer></dict></plist>",
         std::nullopt, 71, {1}, false},
        // One value the reader does not take costs that value only: the stages stay.
        {"one unreadable value",
         "<?xml version=\"1.0\"?><plist version=\"1.0\"><dict>"
         "<key>dataStage</key><array><integer>1</integer><integer>2</integer><integer>3</integer>"
         "<integer>4</integer><integer>5</integer></array>"
         "<key>point</key><integer>40.0</integer></dict></plist>",
         60, 61, upTo(10), true, "saveData.db: key \"point\", line 1: not an integer \"40.0\"; skipped it"},
        {"one unreadable stage",
         "<?xml version=\"1.0\"?><plist version=\"1.0\"><dict>"
         "<key>dataStage</key><array><integer>1</integer><integer>2</integer><integer>3</integer>"
         "<integer>4</integer><integer>five</integer><integer>5</integer></array>"
         "<key>point</key><integer>40</integer></dict></plist>",
         std::nullopt, 41, upTo(10), true, "saveData.db: line 1: not an integer \"five\"; skipped it"},
        // Numbers at the int limits: every built-in row opens, nothing overflows.
        {"numbers at the int limits",
         "<?xml version=\"1.0\"?><plist version=\"1.0\"><dict><key>dataStage</key><array>"
         "<integer>-2147483648</integer><integer>2147483647</integer></array>"
         "<key>dataMenuFocus</key><integer>-2147483648</integer>"
         "<key>time</key><integer>-2147483648</integer>"
         "</dict></plist>",
         std::nullopt, 100, upTo(30), false},
    };
    for (const DamagedSave& row : rows) {
        ScratchDir scratch;
        runLaunched(scratch, {}, [&](LaunchedGame& game) {
            writeFile(game.dataDir / "saveData.db", row.file);
            if (row.storedPoints) {
                engine::UserDefaults::instance().setInt("point", *row.storedPoints);
                engine::UserDefaults::instance().flush();
                engine::UserDefaults::reset();
            }
            game.launchToMenu();
            EXPECT_EQ(game.screen(), "menu");
            EXPECT_EQ(game.tappableTiles(), row.tiles);
            EXPECT_EQ(LaunchedGame::points(), row.points);
            EXPECT_TRUE(game.alertMessages().empty());
            if (row.logLine) {
                EXPECT_TRUE(game.logged(row.logLine)) << row.logLine;
            }

            // The grid wrote "maxStage": an unreadable file was set aside first.
            EXPECT_EQ(fs::exists(game.dataDir / "saveData.db.bad"), row.keptAsBad);
            if (row.keptAsBad) {
                EXPECT_EQ(readFile(game.dataDir / "saveData.db.bad"), row.file);
            }
            engine::PlistReadResult now = engine::readPropertyListFile((game.dataDir / "saveData.db").string());
            EXPECT_TRUE(now.ok()) << now.error;
            EXPECT_EQ(now.value.asMap().at("maxStage"), engine::Value(50));
        }, row.name);
    }
}

namespace {

/// What the player does in every unwritable row: opens stage 7 and pays for
/// the smallest ball (2 points), then drops it.
void payForABall(LaunchedGame& game) {
    game.openStage(7);
    ASSERT_EQ(game.screen(), "game");
    ASSERT_TRUE(game.chooseSize(0));
    game.seconds(1);
    game.drop(320);
    game.seconds(3);
}

}  // namespace

TEST(UnwritableSaveData, TheGameGoesOnWithTheStoredSettingsHoldingTheValues) {
    struct Row {
        const char* name;
        /// Breaks the data directory inside the scratch folder; returns the one to use.
        std::function<fs::path(const fs::path& scratch)> breakIt;
        bool failsForRoot;
    };
    const Row rows[] = {
        {"the data directory is a file",
         [](const fs::path& scratch) {
             writeFile(scratch / "data", "not a folder");
             return scratch / "data";
         },
         true},
        // A folder that exists and that no one, root included, may create files in.
        {"the data directory is in /proc", [](const fs::path&) { return fs::path("/proc/self"); }, true},
        {"the data directory is read-only",
         [](const fs::path& scratch) {
             fs::create_directories(scratch / "data");
             fs::permissions(scratch / "data", fs::perms::owner_read | fs::perms::owner_exec);
             return scratch / "data";
         },
         false},
    };
    for (const Row& row : rows) {
        if (geteuid() == 0 && !row.failsForRoot) continue;  // root writes there anyway
        ScratchDir scratch;
        LaunchOptions options;
        options.dataDir = row.breakIt(scratch.path);
        runLaunched(scratch, options, [&](LaunchedGame& game) {
            // The first write (the energy catch-up at start-up) fails: the title
            // tells the player that progress is not being saved, once.
            game.launch();
            game.seconds(2);
            EXPECT_EQ(game.alertMessages(), std::vector<std::string>{Utility::getLocalizedString("SAVE_FAILED")});
            EXPECT_TRUE(game.closeAlert());
            game.tap({320, 500});
            game.frames(2);
            EXPECT_EQ(game.screen(), "menu");
            EXPECT_EQ(game.tappableTiles(), std::vector<int>{1});
            payForABall(game);
            EXPECT_EQ(game.screen(), "game");
            EXPECT_EQ(LaunchedGame::points(), 98);  // the stored settings hold what the file could not
            EXPECT_TRUE(game.logged("cannot create"));
            EXPECT_EQ(game.alertMessages().size(), 1u);
        }, row.name);
    }
}

// A page whose later files (the alert's pictures and texts) are still coming
// tells of the failed write once they are there, not before.
TEST(UnwritableSaveData, TheAlertWaitsForFilesStillComing) {
    ScratchDir scratch;
    writeFile(scratch.path / "data", "not a folder");
    LaunchOptions options;
    options.dataDir = scratch.path / "data";
    runLaunched(scratch, options, [&](LaunchedGame& game) {
        engine::arriving::expect();
        game.launch();
        game.seconds(2);
        EXPECT_TRUE(game.alertMessages().empty());
        engine::arriving::arrived();
        game.frames(2);
        EXPECT_EQ(game.alertMessages(), std::vector<std::string>{Utility::getLocalizedString("SAVE_FAILED")});
    });
}

namespace {

/// A full disk for the calling process while it lives: every file write past
/// its first byte fails (EFBIG), and the signal that would end the process is
/// ignored, as a disk without space fails writes without one.
class FullDisk {
public:
    FullDisk() {
        getrlimit(RLIMIT_FSIZE, &saved_);
        savedSignal_ = signal(SIGXFSZ, SIG_IGN);
        rlimit full = saved_;
        full.rlim_cur = 1;
        setrlimit(RLIMIT_FSIZE, &full);
    }
    ~FullDisk() {
        setrlimit(RLIMIT_FSIZE, &saved_);
        signal(SIGXFSZ, savedSignal_);
    }

private:
    rlimit saved_{};
    void (*savedSignal_)(int) = nullptr;
};

}  // namespace

TEST(FullDisk, WritesFailTheSaveStaysWholeAndTheStoredSettingsHoldTheValue) {
    ScratchDir scratch;
    runLaunched(scratch, {}, [&](LaunchedGame& game) {
        writeFile(game.dataDir / "saveData.db", soundSaveFile());
        game.launchToMenu();
        ASSERT_EQ(game.tappableTiles(), upTo(10));
        const std::string before = readFile(game.dataDir / "saveData.db");
        {
            FullDisk full;
            payForABall(game);
            EXPECT_EQ(game.screen(), "game");
            EXPECT_EQ(LaunchedGame::points(), 59);  // 60, one refilled by the gauge, two paid
            DataManager::getInstance()->setStageData(7);
            game.frames(1);
        }
        EXPECT_TRUE(game.logged("cannot write"));
        // The player is told once, on the game screen, that progress is not being saved.
        EXPECT_EQ(game.alertMessages(), std::vector<std::string>{Utility::getLocalizedString("SAVE_FAILED")});
        EXPECT_TRUE(game.closeAlert());
        // The save file on the disk is the one before: no stage lost, nothing half written.
        EXPECT_EQ(readFile(game.dataDir / "saveData.db"), before);
        EXPECT_EQ(temporaryFiles(game.dataDir), 0);

        // Once there is room again the next write goes through; the points the
        // file missed reach the disk in the stored settings.
        DataManager::getInstance()->setStageData(8);
        engine::ValueMap save = engine::readValueMapFile((game.dataDir / "saveData.db").string());
        EXPECT_EQ(save["dataStage"].asVector(), (engine::ValueVector{1, 2, 3, 4, 5, 8}));
        engine::ValueMap stored = engine::readValueMapFile((game.dataDir / "userDefaults.plist").string());
        EXPECT_EQ(stored["point"], engine::Value(59));
        EXPECT_EQ(LaunchedGame::points(), 59);
    });
}

// The alert that progress is not being saved comes up the moment the attempt
// is paid for: the attempt waits under it, paused, and plays on once the
// player has closed the alert and resumed.
TEST(FullDisk, AnAttemptWaitsPausedWhileTheAlertIsUp) {
    ScratchDir scratch;
    runLaunched(scratch, {}, [&](LaunchedGame& game) {
        writeFile(game.dataDir / "saveData.db", soundSaveFile());
        game.launchToMenu();
        game.openStage(7);
        ASSERT_EQ(game.screen(), "game");
        {
            FullDisk full;
            ASSERT_TRUE(game.chooseSize(0));
            game.frames(2);
        }
        ASSERT_EQ(game.alertMessages(), std::vector<std::string>{Utility::getLocalizedString("SAVE_FAILED")});
        auto layer = GameLayer::fromScene(engine::Director::instance().runningSceneRef());
        ASSERT_NE(layer, nullptr);
        std::vector<engine::Vec2> before;
        for (const BallSpritePtr& ball : layer->balls()) before.push_back(ball->position());
        // Long enough for every ball of stage 7 to rise out of the top unpaused.
        game.seconds(20);
        EXPECT_TRUE(layer->isPaused());
        EXPECT_EQ(game.screen(), "game");
        std::vector<engine::Vec2> after;
        for (const BallSpritePtr& ball : layer->balls()) after.push_back(ball->position());
        EXPECT_EQ(after, before) << "the balls wait under the alert";

        EXPECT_TRUE(game.closeAlert());
        EXPECT_TRUE(layer->isPaused()) << "the pause menu waits for the player";
        auto* resume = dynamic_cast<engine::MenuItem*>(layer->pauseMenu()->childByTag(GameLayer::kResumeTag).get());
        ASSERT_NE(resume, nullptr);
        resume->activate();
        game.seconds(1);
        ASSERT_FALSE(layer->balls().empty());
        EXPECT_NE(layer->balls().front()->position(), before.front());
    });
}
