// The stage grid in a real menu scene: which tiles show, which react, the
// clear marks, the request for additional stages and "maxStage", the review
// prompt, taps against scrolls, the way into the game, and the buttons.

#include "screens/stages/StageLayer.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <numeric>
#include <set>

#include "engine/event/Events.h"
#include "engine/scene/Director.h"
#include "overlays/ButtonFocus.h"
#include "overlays/TarviAlert.h"
#include "screens/game/GameLayer.h"
#include "screens/menu/MenuLayer.h"
#include "services/DataManager.h"
#include "services/NativeCodeLauncher.h"
#include "services/RecordingHost.h"
#include "services/Settings.h"
#include "services/SoundManager.h"
#include "support/OnWindow.h"
#include "support/OnlineTest.h"
#include "support/WholeGrid.h"

namespace {

// Both ends are included: range(46, 49) gives 46, 47, 48, 49. An end just below the start gives an
// empty list, but one lower still would ask for a negative size, so from must not exceed to + 1.
std::vector<int> range(int from, int to) {
    std::vector<int> v(to - from + 1);
    std::iota(v.begin(), v.end(), from);
    return v;
}

// The first list is taken by value, so the caller's own list stays as it was.
std::vector<int> join(std::vector<int> a, const std::vector<int>& b) {
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

/// A menu scene opened on a save with `cleared`, the sibling game installed or
/// not, and the server at `server` (when given).
struct OpenMenu {
    // The menu is held by a shared pointer, which keeps it alive even after its scene is replaced.
    // The page is a plain pointer to a child the menu owns, so it must not be used once the menu
    // has gone.
    std::shared_ptr<RecordingHost> host = std::make_shared<RecordingHost>();
    std::shared_ptr<MenuLayer> menu;
    StageLayer* page = nullptr;

    // The order matters: the sibling switch, the server address and the clears must all be in
    // place before the scene is created, since the grid is built from them. Requests are then
    // answered and one frame runs, so tests start from a settled grid. The clears are added to the
    // save and never taken out.
    OpenMenu(TestGame& game, const std::vector<int>& cleared, bool sibling, StageServer* server) {
        host->setUrlSchemeEnabled(sibling ? 1 : 0);
        NativeCodeLauncher::setHost(host);
        std::string why;
        if (server) Settings::instance().setServerBaseUrl(server->base(), why);
        for (int n : cleared) DataManager::getInstance()->setStageData(n);
        game.director().runWithScene(MenuLayer::createScene());
        // EXPECT and not ASSERT, because ASSERT returns from the function and cannot be used in a
        // constructor.
        EXPECT_TRUE(answerRequests(game));
        game.frames(1);
        menu = MenuLayer::fromScene(game.director().runningSceneRef());
        page = dynamic_cast<StageLayer*>(menu->childByTag(MenuLayer::kStagePageTag).get());
    }
    // Runs even when a test leaves early through a failed ASSERT. Without it the next test would
    // keep this host and the address of a server that has already gone.
    ~OpenMenu() {
        NativeCodeLauncher::setHost(nullptr);
        Settings::instance().resetToDefaults();
    }
};

/// Marks the review prompt as shown, so a long cleared list opens without it.
void askedForReview() { DataManager::getInstance()->setBoolData("pomu_plus_review", true); }

/// Where a tile shows on the screen.
engine::Vec2 onScreen(engine::Sprite* tile) {
    const engine::Size size = tile->contentSize();
    // The middle of the tile in its own coordinates, carried over to world coordinates, which is
    // where a touch has to land to hit it.
    return tile->convertToWorldSpace({size.width / 2, size.height / 2});
}

/// What a player finds scrolling through the whole grid: the tiles drawn, those
/// that react to taps, and the tiles carrying the clear mark, by number.
struct SeenGrid {
    // Sets, because the same tile is met again at several scroll positions and must count once.
    std::set<int> drawn, tappable, marked;
};

// Rows are built as they come into view, so a single look at the page would miss the others. The
// grid is scrolled from end to end, and what each stop shows is gathered in one result.
SeenGrid seeGrid(StageLayer& page) {
    SeenGrid seen;
    scrollThroughGrid(page, [&] {
        // Goes far beyond the highest number the cases expect, 53, so a tile drawn by mistake past
        // the end turns up in the set and fails the comparison.
        for (int n = 1; n <= 200; ++n) {
            engine::Sprite* tile = page.tileFor(n);
            if (!tile) continue;
            seen.drawn.insert(n);
            // The clear mark is recognised as a sprite attached to the tile. Any other sprite
            // added as a child of a tile would be counted as a mark too.
            for (const engine::NodePtr& child : tile->children())
                if (std::dynamic_pointer_cast<engine::Sprite>(child)) seen.marked.insert(n);
        }
        // These are the tiles the page listens on for taps. They can be fewer than the tiles
        // drawn, so they are gathered separately.
        for (const auto& tile : page.stageTiles()) seen.tappable.insert(tile->tag());
    });
    return seen;
}

std::set<int> upTo(int last) {
    std::set<int> numbers;
    for (int n = 1; n <= last; ++n) numbers.insert(n);
    return numbers;
}

// One save and its surroundings, followed by everything the opened grid must show for it. Marks
// can be fewer than clears: with 32 clears and the sibling missing, only the 30 tiles that react
// carry one.
struct GridCase {
    const char* name;
    std::vector<int> cleared;
    bool sibling;
    StageServer::Reply countReply;  // what plus/count.json answers
    int drawnUpTo;                  // tiles 1..drawnUpTo are drawn, no others
    int tappableUpTo;               // tiles 1..tappableUpTo react to taps
    int marks;
    bool requested;                 // GET plus/count.json was sent
    int maxStage;
    bool promotion, cover, review;
};

// The case's name stands for it in test names and failure messages.
void PrintTo(const GridCase& c, std::ostream* os) { *os << c.name; }

class Grid : public ::testing::TestWithParam<GridCase> {};

TEST_P(Grid, OpensTheRowsTheClearsEarn) {
    const GridCase& c = GetParam();
    StageServer server({{"/plus/count.json", c.countReply}});
    runGame([&](TestGame& game) {
        // Created before the menu opens, so that it records the request sent during opening.
        SentRequests sent;
        OpenMenu open(game, c.cleared, c.sibling, &server);
        ASSERT_NE(open.page, nullptr);
        StageLayer& page = *open.page;

        // The tiles found by scrolling are compared first, and the page's own two limits after
        // them, so the drawing and the numbers the page reports cannot drift apart.
        const SeenGrid seen = seeGrid(page);
        EXPECT_EQ(seen.drawn, upTo(c.drawnUpTo));
        EXPECT_EQ(seen.tappable, upTo(c.tappableUpTo));
        EXPECT_EQ(static_cast<int>(seen.marked.size()), c.marks);
        EXPECT_EQ(page.shownUpTo(), c.drawnUpTo);
        EXPECT_EQ(page.tappableUpTo(), c.tappableUpTo);

        // Comparing whole lists also catches a request sent twice, or one sent where none is
        // expected.
        const std::vector<std::string> expected =
            c.requested ? std::vector<std::string>{server.base() + "plus/count.json"} : std::vector<std::string>{};
        EXPECT_EQ(sent.urls, expected);
        // The load counter must be back at zero after a failed reply as well, otherwise the menu
        // would go on waiting for a load that has ended.
        EXPECT_EQ(open.menu->loadingCount(), 0);
        // The fallback of -1 tells a value that was never stored from a stored 50.
        EXPECT_EQ(DataManager::getInstance()->getIntData("maxStage", -1), c.maxStage);
        EXPECT_EQ(page.promotion() != nullptr, c.promotion);
        EXPECT_EQ(page.cover() != nullptr, c.cover);
        EXPECT_EQ(TarviAlert::isVisibleAlert(), c.review);
    });
}

// The three replies separate two kinds of failure. The second is a successful answer without a
// count, and the third has a good count under status 500, so the status alone must reject it. Both
// leave 50 tiles, but only the first of these two still brings the cover.
const StageServer::Reply kCount3{200, R"({"count":3})"};
const StageServer::Reply kNoCount{200, R"({"stages":"soon"})"};
const StageServer::Reply kBroken{500, R"({"count":3})"};
// Nine clears: the whole first row and four of the last normal row, 46 to 50. With the sibling
// installed this is enough to ask for the additional stages.
const std::vector<int> kLateClears = join(range(1, 5), range(46, 49));

// Tiles come in rows of five. Clearing 1 to 3 opens tile 4, and clearing 1 to 5 opens the second
// row up to 10. A gap is allowed later: 1 to 8 and 10 open the third row up to 15. A count of 3
// adds to the 50 normal tiles and gives 53. Without the sibling the grid is drawn up to 50, but
// taps stop at 30 and the promotion shows.
INSTANTIATE_TEST_SUITE_P(
    ClearedLists, Grid,
    ::testing::Values(
        GridCase{"Empty", {}, true, kCount3, 1, 1, 0, false, 50, false, false, false},
        GridCase{"OneToThree", range(1, 3), false, kCount3, 4, 4, 3, false, 50, false, false, false},
        GridCase{"OneToFour", range(1, 4), false, kCount3, 5, 5, 4, false, 50, false, false, false},
        GridCase{"OneToFive", range(1, 5), false, kCount3, 10, 10, 5, false, 50, false, false, false},
        GridCase{"FourOfRowTwo", {1, 2, 3, 4, 5, 6, 7, 8, 10}, false, kCount3, 15, 15, 9, false, 50, false, false,
                 false},
        GridCase{"SiblingMissingSevenRows", range(1, 32), false, kCount3, 50, 30, 30, false, 50, true, false, true},
        GridCase{"SiblingInstalledSevenRows", range(1, 32), true, kCount3, 35, 35, 32, false, 50, false, false,
                 true},
        GridCase{"AdditionalCountThree", kLateClears, true, kCount3, 53, 53, 9, true, 53, false, true, false},
        GridCase{"AdditionalWithoutCount", kLateClears, true, kNoCount, 50, 50, 9, true, 50, false, true, false},
        GridCase{"AdditionalRequestFails", kLateClears, true, kBroken, 50, 50, 9, true, 50, false, false, false},
        GridCase{"AdditionalNeedsTheSibling", kLateClears, false, kCount3, 50, 30, 5, false, 50, true, false,
                 false}),
    [](const ::testing::TestParamInfo<GridCase>& info) { return std::string(info.param.name); });

TEST(StageGridReview, AskedOnceAndYesOpensTheReviewPage) {
    runGame([](TestGame& game) {
        {
            // Sixteen clears are enough to bring up the prompt. The inner block ends this menu
            // before the second one opens, while the save lives on.
            OpenMenu first(game, range(1, 16), false, nullptr);
            ASSERT_TRUE(TarviAlert::isVisibleAlert());
            auto alert = TarviAlert::getInstance();
            // The flag is stored as soon as the prompt shows, before any answer, so closing the
            // game at this point would not bring the prompt back.
            EXPECT_TRUE(DataManager::getInstance()->getBoolData("pomu_plus_review", false));
            // A tap on a tile while the prompt shows starts nothing.
            engine::Sprite* tile = first.page->tileFor(1);
            const engine::Vec2 at = onScreen(tile);
            game.director().eventDispatcher().dispatchTouch(engine::TouchPhase::Began, 0, at);
            game.director().eventDispatcher().dispatchTouch(engine::TouchPhase::Ended, 0, at);
            EXPECT_FALSE(first.page->selectionFrame()->isVisible());

            alert->leftButton()->activate();  // "YES"
            EXPECT_FALSE(TarviAlert::isVisibleAlert());
            const RecordingHost::Call review{"openBrowser", {Settings::instance().reviewUrl}};
            // Counts the calls instead of looking at the last one, so that opening the page twice
            // fails too.
            EXPECT_EQ(std::count(first.host->calls().begin(), first.host->calls().end(), review), 1);
        }
        // The empty list adds no clears, but the sixteen from before are still in the save. Only
        // the stored flag keeps the prompt away.
        OpenMenu second(game, {}, false, nullptr);
        EXPECT_FALSE(TarviAlert::isVisibleAlert());
    });
}

TEST(StageGridLateReply, ACountArrivingAfterTheMenuWasReplacedReachesNothing) {
    StageServer server({{"/plus/count.json", kCount3}});
    // Must come before the menu opens: the reply is held back until the menu has been replaced.
    server.hold();
    runGame([&](TestGame& game) {
        // The setup is written out here because OpenMenu would wait for the reply and hold the
        // menu alive, and this test needs neither.
        auto host = std::make_shared<RecordingHost>();
        host->setUrlSchemeEnabled(1);
        NativeCodeLauncher::setHost(host);
        std::string why;
        Settings::instance().setServerBaseUrl(server.base(), why);
        for (int n : kLateClears) DataManager::getInstance()->setStageData(n);
        SentRequests sent;
        game.director().runWithScene(MenuLayer::createScene());
        ASSERT_EQ(sent.urls.size(), 1u);
        // A weak pointer, so that the test itself does not keep the menu alive and can see when it
        // is freed.
        std::weak_ptr<MenuLayer> menu = MenuLayer::fromScene(game.director().runningSceneRef());
        engine::ScenePtr next = engine::Scene::create();
        game.director().replaceScene(next);
        game.frames(2);
        // The menu has to be gone before the reply is let through, or the test would not cover a
        // late reply at all.
        ASSERT_TRUE(menu.expired());

        server.release();
        ASSERT_TRUE(answerRequests(game));
        game.frames(2);
        // The reply must neither change the scene nor fail on the freed menu.
        EXPECT_EQ(game.director().runningSceneRef(), next);
        EXPECT_EQ(DataManager::getInstance()->getIntData("maxStage", -1), -1);  // no grid was built
        NativeCodeLauncher::setHost(nullptr);
        Settings::instance().resetToDefaults();
    });
}

struct DragCase {
    const char* name;
    std::vector<engine::Vec2> moves;  // finger offsets from the tile, in order; the last is the release
    bool starts;                      // the tile's stage is selected
};

// The case's name stands for it in test names and failure messages.
void PrintTo(const DragCase& c, std::ostream* os) { *os << c.name; }

class Drags : public ::testing::TestWithParam<DragCase> {};

TEST_P(Drags, TapOrScroll) {
    const DragCase& c = GetParam();
    runGame([&](TestGame& game) {
        // Nine rows: taller than the view, so the grid can scroll.
        askedForReview();
        OpenMenu open(game, range(1, 40), true, nullptr);
        StageLayer& page = *open.page;
        engine::EventDispatcher& input = game.director().eventDispatcher();
        const engine::Vec2 start = onScreen(page.tileFor(2));
        const engine::Vec2 offsetBefore = page.scrollView()->contentOffset();
        input.dispatchTouch(engine::TouchPhase::Began, 0, start);
        // Each offset counts from the starting point and not from the move before: {0, 10}
        // followed by {0, 20} is a finger 20 away, not 30. The release uses the last offset, so a
        // case needs at least one move.
        for (engine::Vec2 m : c.moves) input.dispatchTouch(engine::TouchPhase::Moved, 0, start + m);
        input.dispatchTouch(engine::TouchPhase::Ended, 0, start + c.moves.back());

        const bool scrolled = !(page.scrollView()->contentOffset() == offsetBefore);
        EXPECT_EQ(page.selectionFrame()->isVisible(), c.starts);
        // Zero means that no stage was chosen.
        EXPECT_EQ(page.levelToStart(), c.starts ? 2 : 0);
        // A gesture is either a tap or a scroll: a drag that starts a stage must leave the grid
        // exactly where it was, and one that scrolls must start none.
        EXPECT_EQ(scrolled, !c.starts);
    });
}

// Moves of 10 up or 30 sideways still count as taps. In the last case the finger reaches 20, which
// unlocks the scrolling, and the way on to 100 then moves the grid.
INSTANTIATE_TEST_SUITE_P(
    Thresholds, Drags,
    ::testing::Values(DragCase{"VerticalTen", {{0, 5}, {0, 10}}, true},
                      DragCase{"HorizontalThirty", {{15, 0}, {30, 0}}, true},
                      DragCase{"VerticalTwentyThenOn", {{0, 10}, {0, 20}, {0, 60}, {0, 100}}, false}),
    [](const ::testing::TestParamInfo<DragCase>& info) { return std::string(info.param.name); });

// Looks at the moment of unlocking while the finger is still down, where the cases above judge
// only the finished gesture.
TEST(StageGridDrag, TwentyUnlocksScrollingTenDoesNot) {
    runGame([](TestGame& game) {
        askedForReview();
        OpenMenu open(game, range(1, 40), true, nullptr);
        engine::EventDispatcher& input = game.director().eventDispatcher();
        const engine::Vec2 start = onScreen(open.page->tileFor(2));
        input.dispatchTouch(engine::TouchPhase::Began, 0, start);
        input.dispatchTouch(engine::TouchPhase::Moved, 0, start + engine::Vec2(0, 10));
        EXPECT_FALSE(open.page->isScrollUnlocked());
        // The view has no direction to scroll in until the drag unlocks it, which is what keeps
        // the grid still under a slightly unsteady tap.
        EXPECT_EQ(open.page->scrollView()->direction(), engine::ScrollDirection::None);
        input.dispatchTouch(engine::TouchPhase::Moved, 0, start + engine::Vec2(0, 20));
        EXPECT_TRUE(open.page->isScrollUnlocked());
        EXPECT_EQ(open.page->scrollView()->direction(), engine::ScrollDirection::Vertical);
    });
}


/// The overlap of two rectangles (empty when they do not meet).
engine::Rect overlap(const engine::Rect& a, const engine::Rect& b) {
    // The larger of the lower edges and the smaller of the upper edges bound the shared part.
    // Spans 0 to 10 and 15 to 20 would give 15 and 10, a width of -5, which is raised to 0.
    // Rectangles that only touch come out as 0 as well.
    const float x0 = std::max(a.origin.x, b.origin.x), y0 = std::max(a.origin.y, b.origin.y);
    const float x1 = std::min(a.origin.x + a.size.width, b.origin.x + b.size.width);
    const float y1 = std::min(a.origin.y + a.size.height, b.origin.y + b.size.height);
    return {x0, y0, std::max(0.0f, x1 - x0), std::max(0.0f, y1 - y0)};
}

struct TitleCase {
    const char* name;
    std::vector<int> cleared;  // the sibling game installed; three additional stages
};

// The case's name stands for it in test names and failure messages.
void PrintTo(const TitleCase& c, std::ostream* os) { *os << c.name; }

class UnderTheTitle : public ::testing::TestWithParam<TitleCase> {};

TEST_P(UnderTheTitle, NoTileShowsThroughTheTitleWhereverTheGridIsScrolled) {
    const TitleCase& c = GetParam();
    StageServer server({{"/plus/count.json", kCount3}});
    runGame([&](TestGame& game) {
        askedForReview();
        OpenMenu open(game, c.cleared, true, &server);
        StageLayer& page = *open.page;
        // Measured once, since the title stays in place while the grid moves beneath it.
        const engine::Rect title = onWindow(*page.title(), page.title()->contentSize());
        const engine::Rect view = onWindow(*page.scrollView(), page.scrollView()->viewSize());
        int seen = 0;
        // Every offset from the bottom of the grid (where the additional grid
        // opens) to its top (where the normal grid opens).
        scrollThroughGrid(page, [&] {
            for (int n = 1; n <= 200; ++n) {
                engine::Sprite* tile = page.tileFor(n);
                if (!tile) continue;
                // A tile is cut to the scroll view first, because what lies outside the view is
                // not drawn and may well reach under the title.
                const engine::Rect shown = overlap(onWindow(*tile, tile->contentSize()), view);
                if (shown.size.width <= 0 || shown.size.height <= 0) continue;
                ++seen;
                const engine::Rect covered = overlap(shown, title);
                EXPECT_FALSE(covered.size.width > 0 && covered.size.height > 0)
                    << "tile " << n << " shows under the title at offset " << page.scrollView()->contentOffset().y;
            }
        });
        // Guards against passing for nothing: if no tile had been found in the view, the loop
        // would not have checked anything.
        EXPECT_GT(seen, 0);
    });
}

// Forty clears give nine rows. The additional grid has 53 tiles, ten full rows and a last one of
// three.
INSTANTIATE_TEST_SUITE_P(Grids, UnderTheTitle,
                         ::testing::Values(TitleCase{"NormalGridOfNineRows", range(1, 40)},
                                           TitleCase{"AdditionalGridOfElevenRows", kLateClears}),
                         [](const ::testing::TestParamInfo<TitleCase>& info) { return std::string(info.param.name); });

// The save, the tile to tap, and what the game screen must then be: a tutorial or not, and which
// file is fetched for it.
struct EntryCase {
    const char* name;
    std::vector<int> cleared;
    int tile;
    bool tutorial;
    const char* request;  // the additional stage's path, or ""
};

// The case's name stands for it in test names and failure messages.
void PrintTo(const EntryCase& c, std::ostream* os) { *os << c.name; }

class Entries : public ::testing::TestWithParam<EntryCase> {};

TEST_P(Entries, ATapOpensTheStageAfterTheDelay) {
    const EntryCase& c = GetParam();
    // Whenever the download lands, the game screen stays.
    StageServer server({{"/plus/count.json", kCount3},
                        {"/plusadditions/2.json", {200, R"({"json":"{\"balls\":[]}"})"}}});
    runGame([&](TestGame& game) {
        OpenMenu open(game, c.cleared, true, &server);
        // Created after the menu has opened, so the request for the count is left out and only
        // what the tap sends is recorded.
        SentRequests sent;
        engine::Sprite* tile = open.page->tileFor(c.tile);
        ASSERT_NE(tile, nullptr);
        const engine::Vec2 at = onScreen(tile);
        engine::EventDispatcher& input = game.director().eventDispatcher();
        input.dispatchTouch(engine::TouchPhase::Began, 0, at);
        input.dispatchTouch(engine::TouchPhase::Ended, 0, at);
        // A second tap while the frame shows starts nothing more.
        input.dispatchTouch(engine::TouchPhase::Began, 0, at);
        input.dispatchTouch(engine::TouchPhase::Ended, 0, at);

        // At 60 frames a second the change must fall between frame 23 and frame 26, about 0.38 and
        // 0.43 seconds after the tap.
        game.frames(23);  // 0.38 s: still on the menu
        EXPECT_TRUE(MenuLayer::fromScene(game.director().runningSceneRef()));
        game.frames(3);
        auto layer = GameLayer::fromScene(game.director().runningSceneRef());
        ASSERT_NE(layer, nullptr);
        EXPECT_EQ(layer->isGameTutorial(), c.tutorial);
        EXPECT_EQ(layer->stageNumber(), c.tile);
        const std::vector<std::string> expected =
            *c.request ? std::vector<std::string>{server.base() + c.request} : std::vector<std::string>{};
        EXPECT_EQ(sent.urls, expected);
        // Lets a download that is still running finish while the game and its server both exist.
        answerRequests(game);
    });
}

// Additional stages are numbered from 1 on the server: tile 52 is 52 - 50 = 2, hence "2.json".
// Tiles 3 and 7 are normal stages and send nothing.
INSTANTIATE_TEST_SUITE_P(
    Tiles, Entries,
    ::testing::Values(EntryCase{"Three", {1, 2}, 3, true, ""}, EntryCase{"Seven", range(1, 5), 7, false, ""},
                      EntryCase{"FiftyTwo", kLateClears, 52, false, "plusadditions/2.json"}),
    [](const ::testing::TestParamInfo<EntryCase>& info) { return std::string(info.param.name); });

TEST(StageGridButtons, SoundSwitchAndPromotion) {
    runGame([](TestGame& game) {
        askedForReview();
        // Thirty-two clears without the sibling bring the promotion, but would also bring the
        // review prompt, which is why it was marked as shown first.
        OpenMenu open(game, range(1, 32), false, nullptr);
        ASSERT_FALSE(TarviAlert::isVisibleAlert());
        engine::MenuItem* sound = open.page->soundButton();
        // Read anew at each call, because a press changes the picture.
        auto picture = [&] { return sound->normalImage()->texture()->path(); };
        ASSERT_TRUE(SoundManager::getInstance()->getSoundState());
        EXPECT_NE(picture().find("plus/stage/sound_on.png"), std::string::npos);
        sound->activate();
        EXPECT_FALSE(SoundManager::getInstance()->getSoundState());
        EXPECT_NE(picture().find("plus/stage/sound_off.png"), std::string::npos);
        sound->activate();
        EXPECT_TRUE(SoundManager::getInstance()->getSoundState());
        EXPECT_NE(picture().find("plus/stage/sound_on.png"), std::string::npos);

        // The promotion's button: the sibling game's store page, then the end.
        ASSERT_NE(open.page->promotion(), nullptr);
        engine::MenuItem* ad = nullptr;
        // The button sits two levels down, as an item inside a child of the promotion.
        for (const engine::NodePtr& child : open.page->promotion()->children())
            for (const engine::NodePtr& item : child->children())
                if (auto* found = dynamic_cast<engine::MenuItem*>(item.get())) ad = found;
        ASSERT_NE(ad, nullptr);
        ad->activate();
        const RecordingHost::Call store{"openBrowser", {Settings::instance().siblingStoreUrl}};
        EXPECT_EQ(open.host->calls().back(), store);
        EXPECT_TRUE(game.director().hasEnded());
    });
}

// Runs no frame, so the tests that use it also require the focus to move within the key event
// itself.
void tapKey(engine::KeyCode key) {
    engine::EventDispatcher& input = engine::Director::instance().eventDispatcher();
    input.dispatchKey(key, false);
    input.dispatchKey(key, true);
}

/// The focused button by what it is: "tile N", "sound" or "other" ("" for none).
std::string focusedOnPage(StageLayer& page) {
    engine::Node* focused = page.buttonFocus()->focused();
    // Buttons are compared as objects. "other" covers whatever is neither the sound button nor an
    // open tile, such as the menu's tabs.
    if (!focused) return "";
    if (focused == page.soundButton()) return "sound";
    for (const auto& tile : page.stageTiles())
        if (focused == tile.get()) return "tile " + std::to_string(tile->tag());
    return "other";
}

TEST(StageGridKeys, ArrowsMoveTheFocusOverTilesAndTheSoundButton) {
    using engine::KeyCode;
    // A walk in which each step starts where the last one ended. Down adds five, so 2 leads to 7
    // and 12. At the right edge the focus stays on 15 instead of wrapping to the next row. Up from
    // the tabs returns to 12, the tile it came from.
    struct Move {
        KeyCode key;
        const char* focused;
    } moves[] = {
        {KeyCode::Down, "tile 1"},  // the first arrow shows the focus where it starts
        {KeyCode::Right, "tile 2"}, {KeyCode::Down, "tile 7"},  {KeyCode::Down, "tile 12"},
        {KeyCode::Down, "other"},  // below the last open row: the menu's tabs
        {KeyCode::Up, "tile 12"},  {KeyCode::Right, "tile 13"},
        {KeyCode::Right, "tile 14"}, {KeyCode::Right, "tile 15"}, {KeyCode::Right, "tile 15"},
        {KeyCode::Right, "tile 15"}, {KeyCode::Up, "tile 10"},   {KeyCode::Left, "tile 9"},
        {KeyCode::Up, "tile 4"},     {KeyCode::Left, "tile 3"},  {KeyCode::Left, "tile 2"},
        {KeyCode::Left, "tile 1"},   {KeyCode::Up, "sound"},
        {KeyCode::Right, "tile 2"},  // the nearest lying right of the sound button
        {KeyCode::Up, "sound"},      {KeyCode::Down, "tile 1"},  {KeyCode::Up, "sound"},
    };
    runGame([&](TestGame& game) {
        OpenMenu open(game, range(1, 10), true, nullptr);  // tiles 1 to 15
        StageLayer& page = *open.page;
        // No focus shows until an arrow is pressed, so a player who only touches the screen never
        // sees one.
        EXPECT_EQ(focusedOnPage(page), "");
        for (const Move& move : moves) {
            tapKey(move.key);
            EXPECT_EQ(focusedOnPage(page), move.focused) << "after key " << int(move.key);
        }
        ASSERT_TRUE(SoundManager::getInstance()->getSoundState());
        // The walk ended on the sound button, so Enter switches the sound. Down and Right then
        // lead over tile 1 to tile 2.
        tapKey(KeyCode::Enter);
        EXPECT_FALSE(SoundManager::getInstance()->getSoundState());
        tapKey(KeyCode::Down);
        tapKey(KeyCode::Right);
        tapKey(KeyCode::Enter);  // a tap on tile 2
        EXPECT_EQ(page.levelToStart(), 2);
        EXPECT_TRUE(page.selectionFrame()->isVisible());
    });
}

TEST(StageGridKeys, TheGridScrollsToShowTheFocusedTile) {
    runGame([&](TestGame& game) {
        askedForReview();
        OpenMenu open(game, range(1, 45), true, nullptr);  // tiles 1 to 50
        StageLayer& page = *open.page;
        engine::ScrollView& view = *page.scrollView();
        auto shown = [&](int number) {
            engine::Sprite* tile = page.tileFor(number);
            if (!tile) return false;
            // The visible strip in the grid's own coordinates. The offset turns negative as the
            // content moves down, so its opposite is the lower edge, and adding the view's height
            // gives the upper one.
            const float low = -view.contentOffset().y, high = low + view.viewSize().height;
            const float half = tile->contentSize().height / 2, y = tile->position().y;
            // The whole tile must be inside, not just its middle. The small margin absorbs
            // rounding at the edges.
            return y - half >= low - 0.01f && y + half <= high + 0.01f;
        };
        ASSERT_TRUE(shown(1));
        // The last row must start out of view, or the walk down would prove nothing about
        // scrolling.
        ASSERT_FALSE(shown(46));
        // Only brings up the focus, on tile 1. The nine presses in the loop then go from 6 to 46,
        // one row at a time.
        tapKey(engine::KeyCode::Down);
        for (int number = 6; number <= 46; number += 5) {
            tapKey(engine::KeyCode::Down);
            EXPECT_EQ(focusedOnPage(page), "tile " + std::to_string(number));
            EXPECT_TRUE(shown(number)) << number;
        }
        // The way back checks scrolling in the other direction, where a tile would be cut off at
        // the upper edge.
        for (int number = 41; number >= 1; number -= 5) {
            tapKey(engine::KeyCode::Up);
            EXPECT_EQ(focusedOnPage(page), "tile " + std::to_string(number));
            EXPECT_TRUE(shown(number)) << number;
        }
        tapKey(engine::KeyCode::Up);
        EXPECT_EQ(focusedOnPage(page), "sound");
    });
}

// The mouse wheel scrolls the grid a row a line, and stops at its ends.
TEST(StageGridWheel, ALineIsARowAndTheEndsHold) {
    runGame([&](TestGame& game) {
        askedForReview();
        OpenMenu open(game, range(1, 45), true, nullptr);  // tiles 1 to 50
        engine::ScrollView& view = *open.page->scrollView();
        engine::EventDispatcher& input = game.director().eventDispatcher();
        // The grid opens at its top, which is the smallest offset. Scrolling to the rows below
        // makes the offset grow.
        const float top = view.contentOffset().y;
        ASSERT_FLOAT_EQ(top, view.minContainerOffset().y);
        input.dispatchWheel(-2);  // towards the player: the rows below
        // One wheel line moves 124 units, so two lines give 248. The line back up leaves 124.
        EXPECT_FLOAT_EQ(view.contentOffset().y, top + 2 * 124);
        input.dispatchWheel(1);
        EXPECT_FLOAT_EQ(view.contentOffset().y, top + 124);
        // Five lines would be 620 units, but only 124 are left above, so the offset stops at the
        // top.
        input.dispatchWheel(5);
        EXPECT_FLOAT_EQ(view.contentOffset().y, top);
        // Far more than the grid's height, to run into the lower end in a single step.
        input.dispatchWheel(-100);
        EXPECT_FLOAT_EQ(view.contentOffset().y, view.maxContainerOffset().y);
        EXPECT_NE(open.page->tileFor(50), nullptr);  // the rows that came into view are built
    });
}

}  // namespace
