// Stored settings: typed values with the caller's default, kept across a
// reload only once flushed, a flush that changes nothing leaving the file
// alone, and a broken file set aside.

#include <sys/stat.h>

#include <fstream>

#include "engine/io/FileUtils.h"
#include "engine/io/UserDefaults.h"
#include "tests/engine/EngineFixture.h"

namespace {

using engine::UserDefaults;

class StoredSettings : public ::testing::Test {
protected:
    enginetest::TempDir dir;
    void SetUp() override {
        engine::FileUtils::instance().setWritablePath(dir.path);
        UserDefaults::reset();
    }
    void TearDown() override { UserDefaults::reset(); }
    UserDefaults& defaults() { return UserDefaults::instance(); }
};

TEST_F(StoredSettings, ValuesSurviveAReloadOnceFlushed) {
    defaults().setBool("isShowSplash", true);
    defaults().setInt("point", -12);
    defaults().setFloat("volume", 0.3f);
    defaults().setString("name", "ぽむ <1>");
    EXPECT_EQ(defaults().getInt("point", 0), -12);  // in memory at once
    ASSERT_TRUE(defaults().flush());
    EXPECT_EQ(defaults().filePath(), dir.path + "userDefaults.plist");

    UserDefaults::reset();
    EXPECT_TRUE(defaults().getBool("isShowSplash", false));
    EXPECT_EQ(defaults().getInt("point", 0), -12);
    EXPECT_EQ(defaults().getFloat("volume", 0), 0.3f);
    EXPECT_EQ(defaults().getString("name", ""), "ぽむ <1>");
}

TEST_F(StoredSettings, MissingKeysGiveTheCallersDefaultAndUnflushedChangesAreLost) {
    EXPECT_TRUE(defaults().getBool("nothing", true));
    EXPECT_EQ(defaults().getInt("nothing", 7), 7);
    EXPECT_EQ(defaults().getFloat("nothing", 1.5f), 1.5f);
    EXPECT_EQ(defaults().getString("nothing", "fallback"), "fallback");
    defaults().setInt("kept", 1);
    defaults().flush();
    defaults().setInt("lost", 2);
    UserDefaults::reset();
    EXPECT_EQ(defaults().getInt("kept", 0), 1);
    EXPECT_EQ(defaults().getInt("lost", 0), 0);
}

TEST_F(StoredSettings, FlushingBeforeAnyReadKeepsWhatWasStored) {
    defaults().setInt("time", 100);
    defaults().flush();
    UserDefaults::reset();
    defaults().setBool("isShowSplash", false);  // the first thing a launch does
    defaults().flush();
    UserDefaults::reset();
    EXPECT_EQ(defaults().getInt("time", 0), 100);
}

// Every write replaces the file by a rename, so a new inode shows a write.
ino_t inodeOf(const std::string& path) {
    struct stat info {};
    return ::stat(path.c_str(), &info) == 0 ? info.st_ino : 0;
}

TEST_F(StoredSettings, AFlushWritesOnlyWhenTheFileIsOutOfDate) {
    const std::string file = dir.path + "userDefaults.plist";
    ASSERT_TRUE(defaults().flush());  // nothing stored yet: the file is still made
    const ino_t empty = inodeOf(file);
    ASSERT_NE(empty, 0u);

    defaults().setInt("point", 40);
    ASSERT_TRUE(defaults().flush());
    const ino_t written = inodeOf(file);
    EXPECT_NE(written, empty);
    defaults().setInt("point", 40);  // the same value again
    ASSERT_TRUE(defaults().flush());
    EXPECT_EQ(inodeOf(file), written);

    UserDefaults::reset();  // read back from the file: still in step with it
    EXPECT_EQ(defaults().getInt("point", 0), 40);
    ASSERT_TRUE(defaults().flush());
    EXPECT_EQ(inodeOf(file), written);

    defaults().setBool("point", true);  // same key, another type: a change
    ASSERT_TRUE(defaults().flush());
    EXPECT_NE(inodeOf(file), written);

    enginetest::TempDir other;  // a new writable folder gets its own file at once
    engine::FileUtils::instance().setWritablePath(other.path);
    ASSERT_TRUE(defaults().flush());
    UserDefaults::reset();
    EXPECT_TRUE(defaults().getBool("point", false));
}

TEST_F(StoredSettings, ABrokenFileIsSetAsideAndReadsAsEmpty) {
    enginetest::LogCapture log;
    std::ofstream(dir.path + "userDefaults.plist") << "<plist><dict><key>point</key>";
    EXPECT_EQ(defaults().getInt("point", 5), 5);
    EXPECT_TRUE(log.contains("userDefaults.plist is unreadable"));
    defaults().setInt("point", 6);
    ASSERT_TRUE(defaults().flush());
    EXPECT_EQ(engine::FileUtils::instance().readText(dir.path + "userDefaults.plist.bad"),
              "<plist><dict><key>point</key>");
    UserDefaults::reset();
    EXPECT_EQ(defaults().getInt("point", 0), 6);
}

}  // namespace
