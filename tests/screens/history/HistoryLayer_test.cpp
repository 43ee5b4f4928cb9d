// The HISTORY page in the menu: the attempts newest first, the stage filter,
// picking and paging, "watch again" and "share" by touch and by the keys.

#include <gtest/gtest.h>

#include "engine/event/Events.h"
#include "screens/game/GameLayer.h"
#include "screens/history/HistoryLayer.h"
#include "screens/menu/MenuLayer.h"
#include "services/NativeCodeLauncher.h"
#include "services/PlayHistory.h"
#include "services/RecordingHost.h"
#include "services/ReplayStages.h"
#include "support/TestGame.h"
#include "text/TextHash.h"
#include "text/HandOver.h"

namespace {

// Only the stage, the time and the end vary between entries; the drop (size 1, x 320) and the end
// frame 240 are fixed. The hash is taken from the stage's built-in text, because an entry whose
// hash differs from its stage brings up a notice before it plays.
HistoryEntry attempt(int stage, int64_t when, AttemptEnd end = AttemptEnd::Top) {
    HistoryEntry entry;
    entry.stage = stage;
    entry.stageHash = textHash(ReplayStages::builtinText(stage));
    entry.sizeTag = 1;
    entry.x = 320;
    entry.at = 2;
    entry.end = end;
    entry.endFrame = 240;
    entry.when = when;
    return entry;
}

// The frame after runWithScene lets the menu become the running scene before it is looked up. The
// result is null when the child under the tag is no HistoryLayer.
std::shared_ptr<HistoryLayer> openHistory(TestGame& game) {
    game.director().runWithScene(MenuLayer::createScene());
    game.frames(1);
    auto menu = MenuLayer::fromScene(game.director().runningSceneRef());
    menu->showPage(HistoryLayer::kTag);
    game.frames(1);
    return std::dynamic_pointer_cast<HistoryLayer>(menu->childByTag(HistoryLayer::kTag));
}

// Keeps the order of the entries, so comparing the result checks the sorting as well as the
// filter.
std::vector<int64_t> whens(const std::vector<HistoryEntry>& entries) {
    std::vector<int64_t> out;
    for (const HistoryEntry& entry : entries) out.push_back(entry.when);
    return out;
}

// Both dispatches come one after the other with no frame stepped between or after them.
void key(TestGame& game, engine::KeyCode code) {
    game.director().eventDispatcher().dispatchKey(code, false);
    game.director().eventDispatcher().dispatchKey(code, true);
}

}  // namespace

TEST(HistoryLayer, ListsNewestFirstFilteredByStageSevenToAPage) {
    runGame([](TestGame& game) {
        // i = 0, 3, 6 and 9 go to stage 12 (times 100, 103, 106, 109), the other eight to stage 5.
        // The last, i = 11 at time 111, is a stage 5 attempt, which puts 5 first among the
        // filters.
        for (int i = 0; i < 12; ++i) PlayHistory::record(attempt(i % 3 == 0 ? 12 : 5, 100 + i));
        auto page = openHistory(game);
        ASSERT_TRUE(page);
        EXPECT_EQ(page->tag(), 2006);
        ASSERT_EQ(page->shown().size(), 12u);
        EXPECT_EQ(page->shown().front().when, 111);
        EXPECT_TRUE(page->row(6)->isVisible());
        page->nextPage();
        EXPECT_EQ(page->firstRow(), 7u);
        EXPECT_TRUE(page->row(4)->isVisible());
        EXPECT_FALSE(page->row(5)->isVisible());  // 12 attempts: 7 and 5

        page->nextFilter();  // the stage played last first: 5
        EXPECT_EQ(page->filter(), "5");
        EXPECT_EQ(whens(page->shown()), (std::vector<int64_t>{111, 110, 108, 107, 105, 104, 102, 101}));
        page->nextFilter();
        EXPECT_EQ(page->filter(), "12");
        EXPECT_EQ(whens(page->shown()), (std::vector<int64_t>{109, 106, 103, 100}));
        // The filters form a ring: none, 5, 12, then none again, so one step back from none lands
        // on 12.
        page->nextFilter();
        EXPECT_EQ(page->filter(), "");
        page->previousFilter();
        EXPECT_EQ(page->filter(), "12");
        // The list stood at row 7 before the filters changed. Stage 12 has four attempts, so
        // keeping that row would show an empty page.
        EXPECT_EQ(page->firstRow(), 0u);
    });
}

TEST(HistoryLayer, AnEmptyHistorySaysSoAndOffersNothingToWatch) {
    runGame([](TestGame& game) {
        auto page = openHistory(game);
        ASSERT_TRUE(page);
        EXPECT_NE(page->status(), "");
        EXPECT_FALSE(page->watchButton()->isVisible());
        EXPECT_FALSE(page->row(0)->isVisible());
        page->watchAgain();  // nothing happens
        page->share();
        game.frames(2);
        // Two frames have passed, so a scene change would have shown by now.
        EXPECT_TRUE(MenuLayer::fromScene(game.director().runningSceneRef()));
    });
}

TEST(HistoryLayer, ShareHandsTheHostTheReplayLinkOfThePickedAttempt) {
    runGame([](TestGame& game) {
        auto host = std::make_shared<RecordingHost>();
        NativeCodeLauncher::setHost(host);
        PlayHistory::record(attempt(5, 1, AttemptEnd::Cleared));
        PlayHistory::record(attempt(12, 2));
        auto page = openHistory(game);
        page->row(1)->activate();  // the older one, stage 5
        EXPECT_EQ(page->picked(), 1u);
        // Drops whatever the host recorded while the page opened, so the single call counted below
        // is the share itself.
        host->clear();
        page->shareButton()->activate();
        ASSERT_EQ(host->calls().size(), 1u);
        const std::string& text = host->calls()[0].args[0];
        // The kept attempt ended Cleared and this one ends Top, so the match also shows that the
        // link does not depend on the end.
        const std::string link = replayLinkText(attempt(5, 1).replay());
        EXPECT_NE(text.find(link), std::string::npos) << text;
        EXPECT_EQ(handOverLinkProblem(link), "");
        // The host is set for the whole program, not for this game, so it is taken out again for
        // the tests that follow.
        NativeCodeLauncher::setHost(nullptr);
    });
}

TEST(HistoryLayer, TheKeysPickAnAttemptAndWatchItAgain) {
    runGame([](TestGame& game) {
        PlayHistory::record(attempt(5, 1));
        PlayHistory::record(attempt(12, 2));
        auto page = openHistory(game);
        // Down from the filter to the first row, down to the second, Enter picks it.
        key(game, engine::KeyCode::Down);
        // The pick starts at 0, the newest attempt, and Enter on that row leaves it there; the
        // loop stops once another row is picked, after three tries at most.
        for (int i = 0; i < 3 && page->picked() == 0; ++i) {
            key(game, engine::KeyCode::Down);
            key(game, engine::KeyCode::Enter);
        }
        ASSERT_EQ(page->picked(), 1u);
        page->watchButton()->activate();
        std::shared_ptr<GameLayer> replay;
        // The game screen may take several frames to replace the menu; until then the lookup gives
        // null.
        for (int i = 0; i < 120 && !replay; ++i) {
            game.frames(1);
            replay = GameLayer::fromScene(game.director().runningSceneRef());
        }
        ASSERT_TRUE(replay);
        EXPECT_TRUE(replay->isTrial());
        // Stage 5 is the older attempt; 12 here would mean the keys' pick was ignored.
        EXPECT_EQ(replay->stageNumber(), 5);
    });
}
