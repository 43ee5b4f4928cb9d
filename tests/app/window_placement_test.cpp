// The window's size and place kept in the stored settings: read back from the
// file as written, and every stored value a window cannot have ignored.

#include <gtest/gtest.h>

#include <fstream>

#include "WindowPlacement.h"
#include "engine/io/FileUtils.h"
#include "engine/io/UserDefaults.h"
#include "ProgramRun.h"

namespace {

// Gives each test its own folder for the defaults file. UserDefaults is shared by the whole
// process, so it is reset before and after a test; values loaded by one test could otherwise
// answer for the next.
class StoredWindowTest : public ::testing::Test {
protected:
    programrun::TempDir dir;
    void SetUp() override {
        // The path is set before the reset, so that the defaults loaded next come from this test's
        // folder.
        engine::FileUtils::instance().setWritablePath(dir.path.string() + "/");
        engine::UserDefaults::reset();
    }
    void TearDown() override { engine::UserDefaults::reset(); }
    /// Writes userDefaults.plist with these entries (already in plist form) and reloads it.
    void writeDefaults(const std::string& entries) {
        // The stream is a temporary that closes at the end of this statement, so the file is
        // complete before the reset below.
        std::ofstream(dir / "userDefaults.plist")
            << "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
               "<!DOCTYPE plist PUBLIC \"-//Apple//DTD PLIST 1.0//EN\" "
               "\"http://www.apple.com/DTDs/PropertyList-1.0.dtd\">\n"
               "<plist version=\"1.0\"><dict>"
            << entries << "</dict></plist>\n";
        engine::UserDefaults::reset();
    }
};

// The value is pasted in as text under the given plist type, so a case can store a number too long
// for any integer, or a string where a number belongs.
std::string entry(const char* key, const std::string& value, const char* type = "integer") {
    return std::string("<key>") + key + "</key><" + type + ">" + value + "</" + type + ">";
}

TEST_F(StoredWindowTest, TheWindowOfTheLastRunComesBack) {
    // 20.6 must come back as 21, where cutting off the fraction would give 20, and -30.4 as -30,
    // where rounding down would give -31. A negative coordinate is kept.
    storeWindow({-30.4f, 20.6f, 500, 900});
    engine::UserDefaults::reset();  // read from the file, as the next run does
    const std::optional<StoredWindow> window = storedWindow();
    ASSERT_TRUE(window.has_value());
    EXPECT_EQ(window->size, engine::Size(500, 900));
    ASSERT_TRUE(window->position.has_value());
    EXPECT_EQ(*window->position, engine::Vec2(-30, 21));

    // A size without a corner: the window is centred.
    writeDefaults(entry(kWindowWidthKey, "640") + entry(kWindowHeightKey, "1136") + entry(kWindowXKey, "10"));
    ASSERT_TRUE(storedWindow().has_value());
    EXPECT_EQ(storedWindow()->size, engine::Size(640, 1136));
    EXPECT_FALSE(storedWindow()->position.has_value());
}

TEST_F(StoredWindowTest, SizesNoWindowCanHaveAreIgnored) {
    // A valid corner goes with every case, so only the size can be the reason for a refusal.
    const std::string corner = entry(kWindowXKey, "0") + entry(kWindowYKey, "0");
    struct Case {
        const char* what;
        std::string entries;
    };
    // Both sides must lie within 64 to 8192. The cases with 63 and 8193 miss by one, each next to
    // a side that is accepted.
    const Case cases[] = {
        {"nothing stored", ""},
        {"no height", entry(kWindowWidthKey, "640")},
        {"zero width", entry(kWindowWidthKey, "0") + entry(kWindowHeightKey, "1136")},
        {"negative height", entry(kWindowWidthKey, "640") + entry(kWindowHeightKey, "-5")},
        {"below the smallest side", entry(kWindowWidthKey, "63") + entry(kWindowHeightKey, "1136")},
        {"above the largest side", entry(kWindowWidthKey, "640") + entry(kWindowHeightKey, "8193")},
        {"beyond any integer", entry(kWindowWidthKey, "99999999999999999999") + entry(kWindowHeightKey, "900")},
        {"a text", entry(kWindowWidthKey, "wide", "string") + entry(kWindowHeightKey, "900")},
    };
    for (const Case& c : cases) {
        writeDefaults(c.entries + corner);
        EXPECT_FALSE(storedWindow().has_value()) << c.what;
    }
    writeDefaults(entry(kWindowWidthKey, "64") + entry(kWindowHeightKey, "8192") + corner);
    EXPECT_TRUE(storedWindow().has_value()) << "the smallest and largest sides";
}

}  // namespace
