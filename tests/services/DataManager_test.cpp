// The save-data store: first launch, read precedence, the cleared-stage list,
// the hand-over text, an unreadable save file and the file's format.

#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <optional>

#include "engine/io/PropertyList.h"
#include "services/DataManager.h"
#include "support/TestGame.h"

using engine::Value;
using engine::ValueMap;
using engine::ValueVector;

namespace {

// Goes through DataManager and not through the file, so the tests see the list the game would get,
// in its stored order.
std::vector<int> stages() {
    std::vector<int> numbers;
    for (const Value& v : DataManager::getInstance()->getStageData()) numbers.push_back(v.asInt());
    return numbers;
}

// Reads the file at each call and bypasses DataManager, so a check on it shows what was really
// written.
ValueMap saveFile() { return engine::readValueMapFile(DataManager::saveFilePath()); }

}  // namespace

TEST(DataManager, FirstLaunchReadsDefaultsAndCreatesTheTwoEmptyArrays) {
    runGame([](TestGame&) {
        DataManager* data = DataManager::getInstance();
        EXPECT_EQ(data->getIntData("point", 100), 100);
        EXPECT_EQ(data->getIntData("dataMenuFocus", 2001), 2001);
        EXPECT_FALSE(data->getBoolData("pomu_plus_review", false));
        // The whole map is compared, so the reads above must not have written their fallbacks:
        // "point" with 100 in the file would fail here.
        ValueMap expected{{"dataStage", ValueVector{}}, {"dataHistory", ValueVector{}}};
        EXPECT_EQ(saveFile(), expected);
    });
}

TEST(DataManager, ReadPrecedenceBetweenStoredSettingsAndFile) {
    // An empty optional means that this source holds no value for the key.
    struct Case {
        std::optional<int> stored, inFile;
        int fallback, expected;
    };
    const Case cases[] = {
        {100, 40, 100, 40},   // a stored value equal to the default defers to the file
        {70, 40, 100, 70},    // a differing stored value wins
        {std::nullopt, 40, 100, 40},
        {55, std::nullopt, 100, 55},  // only the stored settings hold it
        {std::nullopt, std::nullopt, 100, 100},
    };
    for (const Case& c : cases) {
        // Each row needs a game with fresh stores: the last row expects the fallback 100 although
        // the row before it stored 55.
        runGame([&](TestGame&) {
            // The file and the setting are filled directly. setIntData() writes the same value to
            // both stores, so it could not produce rows in which the two differ.
            ValueMap file{{"dataStage", ValueVector{}}};
            if (c.inFile) file["point"] = Value(*c.inFile);
            ASSERT_TRUE(engine::writeValueMapFile(file, DataManager::saveFilePath()));
            if (c.stored) engine::UserDefaults::instance().setInt("point", *c.stored);
            // In the failure text -1 stands for a source without a value.
            EXPECT_EQ(DataManager::getInstance()->getIntData("point", c.fallback), c.expected)
                << "stored " << c.stored.value_or(-1) << ", file " << c.inFile.value_or(-1);
        });
    }
}

TEST(DataManager, WritesGoToBothStoresAndSurviveALostSaveFile) {
    runGame([](TestGame&) {
        DataManager* data = DataManager::getInstance();
        data->setIntData("point", 40);
        data->setIntData("maxStage", 100);
        data->setBoolData("pomu_plus_review", true);
        data->setStageData(3);
        EXPECT_EQ(saveFile().at("point"), Value(40));
        EXPECT_EQ(saveFile().at("pomu_plus_review"), Value(true));

        // The stored settings on disk hold the copies: read them as a new launch would.
        engine::UserDefaults::reset();
        // After the reset and with the file removed, the settings on disk are the only place left
        // that can answer. The stored 40 differs from the fallback 100, so reading 40 proves that
        // the copy was there.
        std::filesystem::remove(DataManager::saveFilePath());
        EXPECT_EQ(data->getIntData("point", 100), 40);
        EXPECT_TRUE(data->getBoolData("pomu_plus_review", false));
        // The cleared-stage list has no copy in the settings: stage 3 is lost with the file, while
        // the scalar values come back.
        EXPECT_TRUE(stages().empty());

        // A copy equal to the reader's default is indistinguishable from none.
        data->setIntData("point", 100);
        std::filesystem::remove(DataManager::saveFilePath());
        EXPECT_EQ(data->getIntData("point", 100), 100);
    });
}

TEST(DataManager, ClearedStagesAreRecordedOnceInOrder) {
    struct Case {
        std::vector<std::string> handOvers;
        std::vector<int> expected;
    };
    const Case cases[] = {
        {{"3+4+12"}, {3, 4, 12}},
        {{"5+5"}, {5}},
        {{"7", "7"}, {7}},
        // Only stage numbers: no stage 0 for an empty or digitless piece.
        {{""}, {}},
        {{"x+9+", "9+52abc"}, {9, 52}},
    };
    for (const Case& c : cases) {
        runGame([&](TestGame&) {
            for (const std::string& text : c.handOvers) DataManager::getInstance()->sendData(text);
            EXPECT_EQ(stages(), c.expected) << c.handOvers.front();
        });
    }
    runGame([](TestGame&) {
        DataManager::getInstance()->setStageData(7);
        DataManager::getInstance()->setStageData(7);
        EXPECT_EQ(stages(), std::vector<int>{7});
    });
}

TEST(DataManager, UnreadableSaveFileIsKeptAsBadBeforeTheNextWrite) {
    runGame([](TestGame& game) {
        const std::string path = DataManager::saveFilePath();
        const std::string broken = "<?xml version=\"1.0\"?><plist><dict><key>dataStage</key><array>";
        // The stream is a temporary, so it is flushed and closed at the end of this statement,
        // before DataManager looks at the file. The text breaks off inside the array, which makes
        // it unreadable as a property list.
        std::ofstream(path) << broken;
        DataManager* data = DataManager::getInstance();
        // Set directly in the settings, because setIntData() would also write the save file and so
        // bring on the move to ".bad" too early.
        engine::UserDefaults::instance().setInt("point", 60);

        EXPECT_TRUE(stages().empty());
        EXPECT_EQ(data->getIntData("point", 100), 60);  // scalar values survive in the settings
        // Reading a broken file treats it as empty but leaves it where it is; only a write sets it
        // aside.
        EXPECT_FALSE(std::filesystem::exists(path + ".bad"));

        data->setStageData(8);
        std::ifstream kept(path + ".bad");
        std::string keptText((std::istreambuf_iterator<char>(kept)), std::istreambuf_iterator<char>());
        // The kept copy has to match byte for byte, so that nothing of the player's old data is
        // lost by the write.
        EXPECT_EQ(keptText, broken);
        EXPECT_TRUE(game.logged("saveData.db.bad"));
        EXPECT_EQ(stages(), std::vector<int>{8});

        // Once the file is sound again, later writes keep no further copy.
        std::filesystem::remove(path + ".bad");
        // The write before this one left a readable file, so this one has nothing to set aside.
        // The old ".bad" was removed first, otherwise a new copy could not be told from it.
        data->setStageData(9);
        EXPECT_FALSE(std::filesystem::exists(path + ".bad"));
    });
}

TEST(DataManager, EveryUnreadableSaveFileIsKeptUpToTenTheOldestDroppedPastThem) {
    runGame([](TestGame&) {
        const std::string path = DataManager::saveFilePath();
        // The number at the end makes each broken text unique, so a kept file can be traced to the
        // round that wrote it.
        auto broken = [](int n) { return "<plist><dict><key>dataStage</key><array>" + std::to_string(n); };
        // A missing file gives an empty string, which equals none of the broken texts, so the
        // comparisons below also fail on a name that does not exist.
        auto kept = [&](const std::string& name) {
            std::ifstream in(path + name);
            return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        };
        // Each round writes a broken file over the sound one that the round before left behind.
        // The list therefore starts from nothing every time and holds only n after the write.
        for (int n = 1; n <= 12; ++n) {
            std::ofstream(path) << broken(n);
            EXPECT_TRUE(stages().empty());
            DataManager::getInstance()->setStageData(n);
            EXPECT_EQ(stages(), std::vector<int>{n});
            // While names are still free, nothing moves: ".bad" holds the oldest text and the
            // numbers rise towards the newest.
            if (n == 3) {
                EXPECT_EQ(kept(".bad"), broken(1));
                EXPECT_EQ(kept(".bad.1"), broken(2));
                EXPECT_EQ(kept(".bad.2"), broken(3));
            }
        }
        // Twelve broken files, ten names: the first two went, the rest in order.
        for (int index = 0; index < 10; ++index) {
            // Rounds 1 and 2 were dropped, so index 0 holds the text of round 3 and index 9 that
            // of round 12, hence index + 3.
            const std::string name = index == 0 ? ".bad" : ".bad." + std::to_string(index);
            EXPECT_EQ(kept(name), broken(index + 3)) << name;
        }
        // Ten names run from ".bad" to ".bad.9", so an eleventh must not appear.
        EXPECT_FALSE(std::filesystem::exists(path + ".bad.10"));
    });
}

TEST(DataManager, SaveFileThatCannotBeOpenedIsMovedAsideNotReplaced) {
    // Something that is no regular file stands where the save file belongs (a file without
    // read permission behaves the same, but root could still read it): the next write moves
    // it aside whole instead of failing every time or replacing it.
    runGame([](TestGame& game) {
        const std::string path = DataManager::saveFilePath();
        std::filesystem::create_directory(path);
        // The file inside the directory shows afterwards that the directory was moved with its
        // contents and not emptied or created anew.
        std::ofstream(path + "/inside") << "kept";

        DataManager::getInstance()->setStageData(4);
        EXPECT_TRUE(std::filesystem::exists(path + ".bad/inside"));
        EXPECT_TRUE(game.logged("saveData.db.bad"));
        EXPECT_EQ(stages(), std::vector<int>{4});
    });
}

TEST(DataManager, ControlCharactersInTheSaveDataAreNotWrittenBack) {
    // A hand-edited save file may name control characters by reference; written
    // back raw they would make the file no XML at all.
    runGame([](TestGame& game) {
        std::ofstream(DataManager::saveFilePath())
            << "<?xml version=\"1.0\"?><plist version=\"1.0\"><dict><key>dataStage</key><array/>"
               "<key>dataHistory</key><array><string>a&#1;b&#x1B;[0m\tc&#127;</string></array>"
               "<key>k&#2;</key><integer>3</integer></dict></plist>";
        // Adding one stage writes the whole file again, including the history entry and the odd
        // key, and that is what puts the control characters to the test.
        DataManager::getInstance()->setStageData(6);
        const std::string script = game.dir.string() + "/check.py";
        // plistlib raises an error on malformed XML, so loading alone already proves the file
        // sound. The references 1 and 0x1B must be gone from the text and 2 from the key, which
        // leaves "k"; tab and 0x7F stay, as XML 1.0 allows both.
        std::ofstream(script) << "import plistlib, sys\n"
                                 "d = plistlib.load(open(sys.argv[1], 'rb'))\n"
                                 "assert d['dataHistory'] == ['ab[0m\\tc\\x7f'], d\n"
                                 "assert d['k'] == 3 and d['dataStage'] == [6], d\n";
        const std::string command = "/usr/bin/python3 " + script + " " + DataManager::saveFilePath() + " 2>&1";
        // Python exits with a status other than 0 when loading or an assert fails, so 0 means that
        // every check in the script held.
        EXPECT_EQ(std::system(command.c_str()), 0);
    });
}

TEST(DataManager, SaveFileIsAPropertyListThatPlistlibReads) {
    runGame([](TestGame& game) {
        DataManager* data = DataManager::getInstance();
        data->setIntData("point", 42);
        data->setBoolData("pomu_plus_review", true);
        data->setStageData(5);
        data->setStageData(52);
        // The script checks types as well as values, because in Python True equals 1 and bool is a
        // kind of int: a flag written as a number would pass a plain comparison. dataHistory was
        // never set here and must still be present as an empty array.
        const std::string script = game.dir.string() + "/check.py";
        std::ofstream(script) << "import plistlib, sys\n"
                                 "d = plistlib.load(open(sys.argv[1], 'rb'))\n"
                                 "assert type(d['point']) is int and d['point'] == 42\n"
                                 "assert d['pomu_plus_review'] is True\n"
                                 "assert d['dataStage'] == [5, 52]\n"
                                 "assert all(type(s) is int for s in d['dataStage'])\n"
                                 "assert d['dataHistory'] == []\n";
        const std::string command =
            "/usr/bin/python3 " + script + " " + DataManager::saveFilePath() + " 2>&1";
        EXPECT_EQ(std::system(command.c_str()), 0);
    });
}
