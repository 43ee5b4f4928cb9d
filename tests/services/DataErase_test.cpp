// Erasing the save data: everything the data folder holds goes (a file this
// version never wrote too) but the running game's lock, never what a link
// there points to, and the stores read as on a fresh install.

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "engine/io/UserDefaults.h"
#include "services/DataErase.h"
#include "services/DataManager.h"
#include "services/PlayerSettings.h"
#include "services/SaveKeys.h"
#include "support/TestGame.h"

namespace fs = std::filesystem;

TEST(DataErase, EverythingButTheLockGoesAndTheGameReadsAsNew) {
    runGame([](TestGame& game) {
        DataManager* data = DataManager::getInstance();
        // The values set here differ from those expected at the end, so a store that kept its old
        // state would show.
        data->setIntData(savekeys::kPoint, 12);
        data->setStageData(7);
        engine::UserDefaults::instance().setBool(savekeys::kPlaySound.name, false);
        // Flushed so that the settings file is on disk to be erased and named in the list.
        engine::UserDefaults::instance().flush();
        PlayerSettings::instance().colourBlindPalette = true;
        PlayerSettings::instance().save();
        fs::create_directories(game.dir / "stages");
        std::ofstream(game.dir / "stages" / "0123ABCD.json") << "{}";
        std::ofstream(game.dir / "playHistory.jsonl") << "{}\n";
        std::ofstream(game.dir / "a-later-file.bin") << "x";
        std::ofstream(game.dir / "game.lock") << "";
        // Appending to the folder's name gives a sibling of it, so the link's target lies outside
        // what is erased.
        const fs::path outside = game.dir.string() + "-outside.txt";
        std::ofstream(outside) << "kept";
        fs::create_symlink(outside, game.dir / "link.txt");

        std::string error;
        const std::vector<std::string> removed = eraseSaveData(error);
        EXPECT_EQ(error, "");
        // Names directly in the data folder, in sorted order: the stages folder appears once,
        // without the file inside it, and the link under its own name.
        EXPECT_EQ(removed, (std::vector<std::string>{"a-later-file.bin", "link.txt", "playHistory.jsonl",
                                                     "saveData.db", "settings.json", "stages", "userDefaults.plist"}));
        std::vector<std::string> left;
        // Listed before the stores are read again, since a first read of the save data creates its
        // file anew.
        for (const fs::directory_entry& entry : fs::directory_iterator(game.dir)) left.push_back(entry.path().filename());
        EXPECT_EQ(left, std::vector<std::string>{"game.lock"});
        EXPECT_TRUE(fs::exists(outside));
        // Outside the game's folder, so the test has to remove it itself.
        fs::remove(outside);

        // The same objects as before the erase are asked, so what they held in memory must be gone
        // as well as the files.
        EXPECT_EQ(data->getIntData(savekeys::kPoint), 100);
        EXPECT_TRUE(data->getStageData().empty());
        // The fallback is true and false was stored, so true means that nothing is stored any
        // more.
        EXPECT_TRUE(engine::UserDefaults::instance().getBool(savekeys::kPlaySound.name, true));
        EXPECT_FALSE(PlayerSettings::instance().colourBlindPalette);
    });
}
