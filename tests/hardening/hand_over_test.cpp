// Hand-over texts that any web page can put in a pomu-plus:// link, taken
// over from the host's thread before start-up as the desktop program does,
// and the stage grid the player then sees.
//
// Covered elsewhere and not repeated here: splitting, repeats and digitless
// pieces (tests/services/DataManager_test.cpp), the link's form
// (tests/app/options_test.cpp), a hand-over racing the main thread
// (tests/startup/AppDelegate_test.cpp).

#include <gtest/gtest.h>

#include <numeric>

#include "LaunchedGame.h"
#include "engine/scene/Label.h"
#include "support/OnlineTest.h"

namespace {

std::vector<int> upTo(int last) {
    std::vector<int> numbers(last);
    std::iota(numbers.begin(), numbers.end(), 1);
    return numbers;
}

/// Hands `text` over from a thread of its own, as the host does.
void handOverFromTheHost(const std::string& text) {
    std::thread host([&] { AppDelegate::handOver(text); });
    host.join();
}

}  // namespace

TEST(CraftedHandOver, OnlyStageNumbersAreRecordedAndTheGridStaysInReach) {
    std::string longText;
    for (int stage = 1; stage <= 1000; ++stage) longText += std::to_string(stage) + "+";
    longText.pop_back();

    struct Row {
        const char* name;
        std::string text;
        bool sibling;                // the grid then asks for the count (3 additional stages)
        std::vector<int> recorded;   // "dataStage" afterwards
        std::vector<int> tiles;      // the tiles that react to taps
        const char* logLine;
    };
    const Row rows[] = {
        // Beyond every stage: no stage, where a saturated number would open every row;
        // a piece without leading digits names none either (no stage 0).
        {"a number beyond every stage, letters and a sign", "99999999999999999999+abc+-3", false, {}, {1},
         "hand-over: 99999999999999999999 (20 bytes) names no stage; not recorded"},
        // The highest stage numbers open every row; the additional grid ends one row
        // after its last stage instead of running for two hundred thousand rows.
        {"the highest stage numbers", "1000050+1000049+1000048+1000047+1000051", true,
         {1000050, 1000049, 1000048, 1000047}, upTo(53), "hand-over: 1000051 (7 bytes) names no stage"},
        // A thousand stages, the most one hand-over names, are recorded in one pass over the save file.
        {"a thousand stages", longText, false, upTo(1000), upTo(30), ""},
        {"a thousand and one pieces", longText + "+1001", false, {}, {1},
         "hand-over refused: 1001 pieces, more than the 1000 a hand-over may name; nothing recorded"},
    };
    for (const Row& row : rows) {
        StageServer server({{"/plus/count.json", {200, "{\"count\":3}"}}});
        ScratchDir scratch;
        LaunchOptions options;
        options.server = server.base();
        options.sibling = row.sibling;
        runLaunched(scratch, options, [&](LaunchedGame& game) {
            DataManager::getInstance()->setBoolData("pomu_plus_review", true);
            handOverFromTheHost(row.text);
            game.launchToMenu();
            ASSERT_TRUE(game.answerRequests());
            EXPECT_EQ(LaunchedGame::clearedStages(), row.recorded);
            EXPECT_EQ(game.screen(), "menu");
            EXPECT_EQ(game.tappableTiles(), row.tiles);
            if (*row.logLine) {
                EXPECT_TRUE(game.logged(row.logLine));
            }
            // Every tappable tile lies within the scrolled grid, not billions of units away.
            ASSERT_NE(game.grid(), nullptr);
            EXPECT_LT(game.grid()->container()->contentSize().height, 12 * 124 + 330 + 1);
        }, row.name);
    }
}

namespace {

/// The number shown on a built tile (its label), or "" when it has none.
std::string shownNumber(const engine::Sprite& tile) {
    for (const engine::NodePtr& child : tile.children())
        if (auto* label = dynamic_cast<engine::Label*>(child.get())) return label->string();
    return "";
}

/// How many tiles the grid has built.
int builtTiles(StageLayer& page) {
    int built = 0;
    for (const engine::NodePtr& child : page.container()->children())
        built += child->tag() > 0 && dynamic_cast<engine::Sprite*>(child.get()) != nullptr &&
                 !shownNumber(*static_cast<engine::Sprite*>(child.get())).empty();
    return built;
}

}  // namespace

TEST(CraftedHandOver, AVeryHighStageAndAHugeCountBuildNoMoreTilesThanAScreenShows) {
    struct Row {
        const char* name;
        std::string text;  // handed over
        int count;         // the server's count of additional stages
        int newest;        // the last tile of the grid, shown at the bottom when it opens
    };
    const Row rows[] = {
        {"a link to stage 2000, 2000 additional stages", "46+47+48+49+2000", 2000, 2000},
        {"the late built-in stages, 2000 additional stages", "46+47+48+49", 2000, 55},
        {"a link to stage 1000000, 4 additional stages", "46+47+48+49+1000000", 4, 54},
    };
    // Nine rows show in the view; one more at each edge is built ahead.
    constexpr int kScreenful = 5 * 12;
    for (const Row& row : rows) {
        StageServer server({{"/plus/count.json", {200, "{\"count\":" + std::to_string(row.count) + "}"}}});
        ScratchDir scratch;
        LaunchOptions options;
        options.server = server.base();
        options.sibling = true;
        runLaunched(scratch, options, [&](LaunchedGame& game) {
            DataManager::getInstance()->setBoolData("pomu_plus_review", true);
            handOverFromTheHost(row.text);
            game.launchToMenu();
            ASSERT_TRUE(game.answerRequests());
            StageLayer* page = game.grid();
            ASSERT_NE(page, nullptr);
            EXPECT_EQ(DataManager::getInstance()->getIntData("maxStage", 0), 50 + row.count);
            EXPECT_LE(builtTiles(*page), kScreenful);

            // The newest tile shows its own number and reacts; the grid still
            // runs from stage 1, however far it has to be scrolled.
            engine::Sprite* newest = page->tileFor(row.newest);
            ASSERT_NE(newest, nullptr);
            EXPECT_EQ(shownNumber(*newest), std::to_string(row.newest));
            EXPECT_EQ(page->tileFor(row.newest + 1), nullptr);
            EXPECT_EQ(page->tappableUpTo(), row.newest);
            page->scrollView()->setContentOffset(page->scrollView()->minContainerOffset());
            ASSERT_NE(page->tileFor(1), nullptr);
            EXPECT_EQ(shownNumber(*page->tileFor(1)), "1");
            EXPECT_LE(builtTiles(*page), kScreenful);
        }, row.name);
    }
}

TEST(CraftedHandOver, JunkIsNeverAStageAndEveryLoggedPieceIsEscaped) {
    struct Row {
        const char* name;
        std::string text;           // as the host hands it over (percent-decoded)
        std::vector<int> recorded;  // "dataStage" afterwards
        const char* logLine;        // what the log says of the junk
    };
    const Row rows[] = {
        {"a terminal title and a screen clear", "99999999999\x1b]0;TITLE\x07\x1b[2J", {},
         "hand-over: 99999999999\\x1b]0;TITLE\\x07\\x1b[2J (25 bytes) names no stage; not recorded"},
        {"letters", "abc", {}, "hand-over: abc (3 bytes) names no stage"},
        {"a negative number", "-5", {}, "hand-over: -5 (2 bytes) names no stage"},
        {"stage 0", "0+7", {7}, "hand-over: 0 (1 bytes) names no stage"},
        {"an empty text", "", {}, "hand-over:  (0 bytes) names no stage"},
        {"a NUL after a stage and one before", std::string("8\0x+\0" "9", 6), {8}, "hand-over: \\x009 (2 bytes)"},
        {"a line break in a piece", "4\n5+6", {4, 6}, ""},
    };
    for (const Row& row : rows) {
        ScratchDir scratch;
        runLaunched(scratch, {}, [&](LaunchedGame& game) {
            handOverFromTheHost(row.text);
            game.launch();
            EXPECT_EQ(LaunchedGame::clearedStages(), row.recorded);
            if (*row.logLine) {
                EXPECT_TRUE(game.logged(row.logLine));
            }
            for (const std::string& line : game.logLines)
                for (unsigned char c : line) ASSERT_FALSE(c < 0x20 || c == 0x7f) << "a raw control byte in: " << line;
        }, row.name);
    }
}

// A link handed over while the stage grid shows is on the grid at once, as it
// is on a grid opened afterwards; one that arrives while an alert is up waits
// for the alert to be closed.
TEST(HandOverWhileTheGridShows, TheGridShowsTheClearedStagesAtOnce) {
    for (bool alertUp : {false, true}) {
        ScratchDir scratch;
        runLaunched(scratch, {}, [&](LaunchedGame& game) {
            DataManager::getInstance()->setBoolData("pomu_plus_review", true);
            game.launchToMenu();
            ASSERT_EQ(game.tappableTiles(), std::vector<int>{1});
            if (alertUp) {
                TarviAlert::getInstance()->showAlert(game.grid());
                TarviAlert::getInstance()->setText("a message", "OK");
            }
            handOverFromTheHost("1+2+3");
            game.frames(2);
            if (alertUp) {
                EXPECT_EQ(game.tappableTiles(), std::vector<int>{1}) << "the grid under the alert stays";
                EXPECT_TRUE(game.closeAlert());
                game.frames(2);
            }
            EXPECT_EQ(game.screen(), "menu");
            EXPECT_EQ(game.tappableTiles(), upTo(4));
        }, alertUp ? "an alert up" : "nothing in the way");
    }
}
