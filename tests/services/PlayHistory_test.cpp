// The play history's file: what it keeps and in which order, the limit of
// 1 000 attempts, the ranges an entry must keep, and a file that cannot be
// read (moved aside, an empty history, nothing of it overwritten).

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "services/PlayHistory.h"
#include "support/TestGame.h"
#include "text/TextHash.h"

namespace {

// Builds an entry that record() accepts, so a test changes just the field it is about. The hash
// follows from the stage number, and `when` tells apart attempts at the same stage.
HistoryEntry attempt(int stage, int64_t when) {
    HistoryEntry entry;
    entry.stage = stage;
    entry.stageHash = textHash("level " + std::to_string(stage));
    entry.sizeTag = 2;
    // 296.125 and 1.5 are exact in binary, so an entry read back from text can be compared with
    // ==.
    entry.x = 296.125f;
    entry.at = 1.5;
    entry.end = AttemptEnd::Cleared;
    entry.endFrame = 300;
    entry.when = when;
    return entry;
}

std::string fileText() {
    std::ifstream in(PlayHistory::filePath());
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

// The temporary stream is destroyed at the end of the statement, which flushes and closes the file
// before anything reads it.
void writeFile(const std::string& text) { std::ofstream(PlayHistory::filePath()) << text; }

}  // namespace

TEST(PlayHistory, KeepsEveryKindOfAttemptAsItWasOldestFirst) {
    runGame([](TestGame&) {
        EXPECT_TRUE(PlayHistory::entries().empty());
        HistoryEntry players = attempt(0, 20);
        players.playerStage = "AB12CD34";
        players.end = AttemptEnd::Countdown;
        // Both pauses are in order and end before endFrame, 300, as the range checks require.
        players.pauses = {{10, 50}, {120, 121}};
        HistoryEntry dropless = attempt(52, 30);
        // An attempt without a drop has no x at all, and must read back as absent, not as 0.
        dropless.x.reset();
        dropless.at = 0;
        dropless.end = AttemptEnd::Top;
        const std::vector<HistoryEntry> kept = {attempt(12, 10), players, dropless};
        for (const HistoryEntry& entry : kept) ASSERT_TRUE(PlayHistory::record(entry));
        EXPECT_EQ(PlayHistory::entries(), kept);
    });
}

TEST(PlayHistory, TheThousandAndFirstAttemptDropsTheOldest) {
    runGame([](TestGame&) {
        // A full history: the first attempt recorded, 999 more in its format.
        ASSERT_TRUE(PlayHistory::record(attempt(1, 0)));
        std::string text = fileText();
        // Searching from 1 skips the document's own brace and finds the first entry's. The last
        // ']' closes the list of attempts, even if an entry holds a list of its own.
        const size_t open = text.find('{', 1), close = text.rfind(']');
        const std::string first = text.substr(open, close - open);
        std::string more;
        for (int i = 1; i < 1000; ++i) {
            std::string entry = first;
            // The text replaced is 8 characters long, `"when":0`, so the copies get the times 1 to
            // 999 and the first entry keeps 0.
            entry.replace(entry.find("\"when\":0"), 8, "\"when\":" + std::to_string(i));
            more += "," + entry;
        }
        text.insert(close, more);
        writeFile(text);
        ASSERT_EQ(PlayHistory::entries().size(), kPlayHistoryLimit);

        ASSERT_TRUE(PlayHistory::record(attempt(2, 1000)));
        const std::vector<HistoryEntry> entries = PlayHistory::entries();
        ASSERT_EQ(entries.size(), kPlayHistoryLimit);
        // Adding time 1000 to the times 0 to 999 makes 1001 entries; 0 is dropped, so 1 is now the
        // oldest.
        EXPECT_EQ(entries.front().when, 1);
        EXPECT_EQ(entries.back(), attempt(2, 1000));
        // A file over kMaxFileBytes is treated as damaged, so a full history has to stay below it
        // or it would be lost at the next read.
        EXPECT_LT(fileText().size(), PlayHistory::kMaxFileBytes);
    });
}

TEST(PlayHistory, AnEntryOutOfItsRangesIsNeitherWrittenNorRead) {
    struct Case {
        const char* what;
        // Lambdas without captures convert to plain function pointers. Each one spoils an
        // otherwise valid entry, so a refusal can come only from what that row changed.
        void (*spoil)(HistoryEntry&);
    };
    const Case cases[] = {
        {"no stage", [](HistoryEntry& e) { e.stage = 0; }},
        {"a stage beyond every stage", [](HistoryEntry& e) { e.stage = 2'000'000; }},
        {"a player's id that is none", [](HistoryEntry& e) { e.stage = 0, e.playerStage = "AB12"; }},
        {"a short hash", [](HistoryEntry& e) { e.stageHash = "3fa2c91b"; }},
        {"size 3", [](HistoryEntry& e) { e.sizeTag = 3; }},
        {"x not a number", [](HistoryEntry& e) { e.x = NAN; }},
        {"x far off the field", [](HistoryEntry& e) { e.x = 1e6f; }},
        {"a lift an hour late", [](HistoryEntry& e) { e.at = 3600; }},
        {"no result", [](HistoryEntry& e) { e.end = AttemptEnd::None; }},
        {"a pause after the end", [](HistoryEntry& e) { e.pauses = {{200, 400}}; }},
        {"pauses out of order", [](HistoryEntry& e) { e.pauses = {{50, 60}, {20, 30}}; }},
    };
    runGame([&](TestGame&) {
        ASSERT_TRUE(PlayHistory::record(attempt(5, 1)));
        const std::string before = fileText();
        for (const Case& c : cases) {
            HistoryEntry entry = attempt(5, 2);
            c.spoil(entry);
            EXPECT_FALSE(PlayHistory::record(entry)) << c.what;
            // The whole text is compared, so a refused entry may not even cause the file to be
            // rewritten.
            EXPECT_EQ(fileText(), before) << c.what;
        }
        // The same spoilt fields written by someone else are skipped, the rest kept.
        std::string text = before;
        // Each inserted entry ends in a comma and goes before the existing one, so the file stays
        // valid JSON and only the entries are bad: a size of 7, a stage id of four characters, and
        // an x that is a string.
        text.insert(text.find('[') + 1,
                    R"({"stage":5,"hash":"0123456789abcdef","size":7,"end":"cleared","frame":3,"when":1},)"
                    R"({"stage":"AB12","hash":"0123456789abcdef","size":1,"end":"top","frame":3,"when":1},)"
                    R"({"stage":5,"hash":"0123456789abcdef","size":1,"x":"left","at":1,"end":"top","frame":3,"when":1},)");
        writeFile(text);
        EXPECT_EQ(PlayHistory::entries(), std::vector<HistoryEntry>{attempt(5, 1)});
    });
}

TEST(PlayHistory, ADamagedFileIsAnEmptyHistoryAndIsKeptAside) {
    // The last case is one byte over the size limit; the others are broken JSON, a wrong type for
    // the list, and an array at the top.
    const std::string cases[] = {"not json at all {", R"({"attempts":{}})", "[1,2,3]",
                                 std::string(PlayHistory::kMaxFileBytes + 1, ' ')};
    for (const std::string& damaged : cases) {
        runGame([&](TestGame& game) {
            writeFile(damaged);
            EXPECT_TRUE(PlayHistory::entries().empty());
            EXPECT_TRUE(game.logged("playHistory.json.bad"));
            // The read above has already moved the damaged file away, so this starts a new file
            // with a single entry.
            ASSERT_TRUE(PlayHistory::record(attempt(7, 1)));
            EXPECT_EQ(PlayHistory::entries().size(), 1u);
            std::ifstream kept(PlayHistory::filePath() + ".bad");
            std::stringstream text;
            text << kept.rdbuf();
            EXPECT_EQ(text.str(), damaged) << "what it held is kept as it was";
        });
    }
}

TEST(PlayHistory, ASpecialFileInItsPlaceIsMovedAside) {
    runGame([](TestGame&) {
        // Opening a pipe for reading blocks until something writes to it, so a reader that did not
        // check the file's type would hang the test on the next line.
        ASSERT_EQ(mkfifo(PlayHistory::filePath().c_str(), 0600), 0);
        EXPECT_TRUE(PlayHistory::entries().empty());  // at once: a pipe is never read
        ASSERT_TRUE(PlayHistory::record(attempt(7, 1)));
        EXPECT_EQ(PlayHistory::entries().size(), 1u);
        EXPECT_TRUE(std::filesystem::is_fifo(PlayHistory::filePath() + ".bad"));
    });
}
