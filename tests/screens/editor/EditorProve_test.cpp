// The editor's "Prove" on a headless game: the proof runs paced (so its
// progress is the same every time), its Cancel stops it and gives the editor
// back, and its map is the solve grid's: a tap on a lit drop plays exactly
// that drop on trial, it clears the stage, and leaving the trial shows the
// map again.

#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <functional>

#include "navigation/Navigation.h"
#include "screens/editor/EditorLayer.h"
#include "screens/editor/ProveLayer.h"
#include "screens/game/GameLayer.h"
#include "solving/AttemptDropPlayers.h"
#include "solving/Prover.h"
#include "tests/support/TestGame.h"

namespace {

// One ball rising straight up in the middle column, and one launched sideways.
const std::string kDocument =
    R"({"balls":[{"mx":"0","my":"0","px":"5","py":"0"},{"mx":"4","my":"2","px":"2","py":"1"}]})";

DropGridShape coarseGrid() {
    DropGridShape grid;
    grid.xStep = 80;   // x 0, 80, …, 640
    grid.atStep = 1;   // lift 0, 1, …, 8 s
    return grid;
}

// The editor on the stage file `name` holding `text`, running.
std::shared_ptr<EditorLayer> openEditorOn(TestGame& game, const std::string& name, const std::string& text) {
    const std::string path = (game.dir / name).string();
    std::ofstream(path, std::ios::binary) << text;
    std::string error;
    auto session = Navigation::openEditor(path, error);
    EXPECT_TRUE(session) << error;
    if (!session) return nullptr;
    auto scene = Navigation::createEditorScene(session);
    if (game.director().runningScene()) game.director().replaceScene(scene);
    else game.director().runWithScene(scene);
    game.frames(2);
    return EditorLayer::fromScene(scene);
}

// The editor on kDocument, running.
std::shared_ptr<EditorLayer> openEditor(TestGame& game) { return openEditorOn(game, "stage.json", kDocument); }

std::shared_ptr<ProveLayer> proveLayer(TestGame& game) {
    engine::Scene* scene = game.director().runningScene();
    return scene ? std::dynamic_pointer_cast<ProveLayer>(scene->childByTag(ProveLayer::kTag)) : nullptr;
}

void tap(TestGame& game, engine::Vec2 at) {
    game.director().eventDispatcher().dispatchTouch(engine::TouchPhase::Began, 0, at);
    game.director().eventDispatcher().dispatchTouch(engine::TouchPhase::Ended, 0, at);
}

TEST(EditorProve, CancelStopsTheProofAndGivesTheEditorBack) {
    struct Case {
        const char* how;
        std::function<void(TestGame&, ProveLayer&)> cancel;
    } cases[] = {
        {"the layer's cancel", [](TestGame&, ProveLayer& prove) { prove.cancel(); }},
        {"a tap on Cancel", [](TestGame& game, ProveLayer&) { tap(game, engine::Vec2(320, 568 - 48 - 20)); }},
        {"the back key, which the editor leaves on when nothing is over it",
         [](TestGame& game, ProveLayer&) {
             game.director().eventDispatcher().dispatchKey(engine::KeyCode::Back, false);
             game.director().eventDispatcher().dispatchKey(engine::KeyCode::Back, true);
             game.frames(1);
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.how);
        runGame([&](TestGame& game) {
            auto editor = openEditor(game);
            ASSERT_TRUE(editor);
            editor->prove();  // the full grid: far from done after a few frames
            auto prove = proveLayer(game);
            ASSERT_TRUE(prove);
            EXPECT_TRUE(editor->isProving());
            game.frames(2);
            EXPECT_EQ(prove->progress(), 2.0 * ProveLayer::kHeadlessDropsPerFrame / 19683) << "paced: the same every run";
            c.cancel(game, *prove);
            EXPECT_FALSE(editor->isProving());
            EXPECT_FALSE(prove->isProving());
            EXPECT_EQ(prove->report(), nullptr);
            EXPECT_EQ(proveLayer(game), nullptr);
            game.frames(1);
            EXPECT_FALSE(game.director().hasEnded()) << "the editor was left";
            // The editor takes keys again: a size key reaches it.
            game.director().eventDispatcher().dispatchKey(engine::KeyCode::Digit3, false);
            EXPECT_EQ(editor->session().lastSize(), 3);
        });
    }
}

TEST(EditorProve, ALitDropOfTheMapClearsTheStageOnTrial) {
    runGame([](TestGame& game) {
        auto editor = openEditor(game);
        ASSERT_TRUE(editor);
        editor->prove(coarseGrid());
        auto prove = proveLayer(game);
        ASSERT_TRUE(prove);
        game.frames(1);  // paced: 243 drops fit in the first frame's allowance
        const GridReport* report = prove->report();
        ASSERT_NE(report, nullptr) << "the map of a paced proof shows in the frame of its last drop";
        ASSERT_EQ(report->error, "");

        // The map is solve's grid on the same document.
        StageSource source;
        source.kind = StageSource::Kind::Document;
        source.text = kDocument;
        const DropGridShape grid = coarseGrid();
        const GridReport solved = solveGrid(grid, attemptDropPlayers(source, POMU_RESOURCE_DIR));
        EXPECT_EQ(report->results, solved.results);
        ASSERT_GT(solved.cleared, 0);
        ASSERT_LT(solved.cleared, solved.tried);

        // Every window point on the map names a drop: lit ones clear.
        auto clears = [&](const Drop& d) {
            for (size_t i = 0; i < grid.dropCount(); ++i) {
                const Drop g = grid.drop(i);
                if (g.sizeTag == d.sizeTag && g.x == d.x && g.at == d.at)
                    return solved.results[i] == DropResult::Cleared;
            }
            ADD_FAILURE() << "a drop outside the grid";
            return false;
        };
        const engine::Size w = game.director().winSize();
        std::optional<engine::Vec2> lit, unlit;
        for (float y = 0; y < w.height && !(lit && unlit); y += 1)
            for (float x = 0; x < w.width && !(lit && unlit); x += 1)
                if (std::optional<Drop> d = prove->dropAt(engine::Vec2(x, y))) (clears(*d) ? lit : unlit) = engine::Vec2(x, y);
        ASSERT_TRUE(lit && unlit);

        tap(game, *unlit);  // nothing to play there
        EXPECT_EQ(proveLayer(game), prove);
        const Drop drop = *prove->dropAt(*lit);
        tap(game, *lit);
        game.frames(1);
        auto trial = GameLayer::fromScene(game.director().runningSceneRef());
        ASSERT_TRUE(trial) << "the lit drop did not open the game screen";
        EXPECT_TRUE(trial->isTrial());
        for (int f = 0; f < 60 * 40 && trial->attemptsFinished() == 0; ++f) game.frames(1);
        EXPECT_TRUE(trial->isCleared()) << "size " << drop.sizeTag << " x " << drop.x << " at " << drop.at;

        // Leaving the result goes back to the editor with the same map over it.
        game.frames(90);
        game.director().eventDispatcher().dispatchKey(engine::KeyCode::Back, true);
        game.frames(3);
        ASSERT_TRUE(EditorLayer::fromScene(game.director().runningSceneRef())) << "not back in the editor";
        auto again = proveLayer(game);
        ASSERT_TRUE(again);
        EXPECT_FALSE(again->isProving()) << "the map was kept, not proved again";
        ASSERT_NE(again->report(), nullptr);
        EXPECT_EQ(again->report()->results, solved.results);
    });
}

// Proves the editor's stage on `grid`, small enough for one paced frame: the layer with its map.
std::shared_ptr<ProveLayer> proveInOneFrame(TestGame& game, EditorLayer& editor, const DropGridShape& grid) {
    editor.prove(grid);
    auto prove = proveLayer(game);
    EXPECT_TRUE(prove) << editor.status();
    if (!prove) return nullptr;
    game.frames(1);
    EXPECT_NE(prove->report(), nullptr);
    return prove->report() ? prove : nullptr;
}

std::string shippedLevel(int stage) {
    std::ifstream in(std::string(POMU_RESOURCE_DIR) + "/data/lvl" + std::to_string(stage) + ".csv", std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

TEST(EditorProve, EveryShippedStageIsProvedAsItsLevelFile) {
    // Two drops a stage, each cut off after a second: the proof runs, it is not refused.
    DropGridShape grid;
    grid.sizeTags = {2};
    grid.xStep = 640;
    grid.atMax = 0;
    grid.limit = 1;
    runGame([&](TestGame& game) {
        for (int stage = 1; stage <= 50; ++stage) {
            SCOPED_TRACE("stage " + std::to_string(stage));
            auto editor = openEditorOn(game, "lvl" + std::to_string(stage) + ".csv", shippedLevel(stage));
            ASSERT_TRUE(editor);
            auto prove = proveInOneFrame(game, *editor, grid);
            ASSERT_TRUE(prove);
            EXPECT_EQ(prove->report()->error, "");
            EXPECT_EQ(prove->report()->tried, 2);
            prove->close();
        }
    });
}

TEST(EditorProve, ATutorialStagesLevelFileProvesAsTheTutorialPlaysIt) {
    // At lift 0 the tutorial takes the drop before any ball has risen into view,
    // the plain game layer only once one has: the same drop ends on other frames.
    DropGridShape grid;
    grid.sizeTags = {2};
    grid.xStep = 320;
    grid.atMax = 0;
    for (const int stage : {3, 4}) {
        SCOPED_TRACE("stage " + std::to_string(stage));
        StageSource builtin;
        builtin.stage = stage;
        const GridReport game = solveGrid(grid, attemptDropPlayers(builtin, POMU_RESOURCE_DIR));
        StageSource plain;
        plain.kind = StageSource::Kind::LevelText;
        plain.text = shippedLevel(stage);
        const GridReport onPlainLayer = solveGrid(grid, attemptDropPlayers(plain, POMU_RESOURCE_DIR));
        ASSERT_NE(game.frames, onPlainLayer.frames) << "the two layers play this grid alike: it shows nothing";
        for (const char* name : {"lvl3.csv", "lvl4.csv", "stage.csv"}) {
            SCOPED_TRACE(name);
            if (name == std::string("lvl") + std::to_string(7 - stage) + ".csv") continue;  // the other tutorial stage's name
            runGame([&](TestGame& test) {
                auto editor = openEditorOn(test, name, shippedLevel(stage));
                ASSERT_TRUE(editor);
                auto prove = proveInOneFrame(test, *editor, grid);
                ASSERT_TRUE(prove);
                // Named as the game names it, it proves as solve proves that stage.
                const bool tutorialName = name == "lvl" + std::to_string(stage) + ".csv";
                EXPECT_EQ(prove->report()->frames, (tutorialName ? game : onPlainLayer).frames);
                EXPECT_EQ(prove->report()->results, (tutorialName ? game : onPlainLayer).results);
            });
        }
    }
}

/// Every text the prove layer shows.
std::vector<std::string> textsOf(const engine::Node& node) {
    std::vector<std::string> texts;
    if (auto label = dynamic_cast<const engine::Label*>(&node)) texts.push_back(label->string());
    for (const engine::NodePtr& child : node.children())
        for (std::string& t : textsOf(*child)) texts.push_back(std::move(t));
    return texts;
}

bool shows(const engine::Node& node, const std::string& text) {
    const std::vector<std::string> texts = textsOf(node);
    return std::find(texts.begin(), texts.end(), text) != texts.end();
}

TEST(EditorProve, OnlyTheFullGridSaysNoDropClearsACoarserOneOffersIt) {
    // Two fast balls at the walls: no drop of a coarse grid reaches both.
    const std::string apart =
        R"({"balls":[{"mx":"0","my":"10","px":"1","py":"0"},{"mx":"0","my":"10","px":"9","py":"0"}]})";
    DropGridShape coarse;
    coarse.xStep = 320;
    coarse.atStep = 4;
    runGame([&](TestGame& game) {
        auto editor = openEditorOn(game, "apart.json", apart);
        ASSERT_TRUE(editor);
        auto prove = proveInOneFrame(game, *editor, coarse);
        ASSERT_TRUE(prove);
        EXPECT_EQ(prove->report()->cleared, 0);
        EXPECT_TRUE(shows(*prove, "A coarse grid: 27 of the full grid's 19 683 drops"));
        EXPECT_TRUE(shows(*prove, "No drop of this grid clears it: prove on the full grid"));
        EXPECT_FALSE(shows(*prove, "No drop clears this stage"));
        ASSERT_TRUE(shows(*prove, "FULL GRID"));
        // "Full grid" (right of Close at the bottom) proves again on solve's grid.
        const engine::Size w = game.director().winSize();
        tap(game, engine::Vec2(w.width / 2 + 8 + 80, 16 + 20));
        EXPECT_TRUE(prove->isProving());
        EXPECT_TRUE(shows(*prove, "Proving: 19683 drops"));
        prove->cancel();
        EXPECT_FALSE(editor->isProving());
    });
}

// The map sets the stage beside the built-in stages' curve on the grid it
// played: stage 23's own level file, proved on the page's grid, is about as
// hard as stage 23 (18 of its 1 323 drops clear, as they do for stage 24: the
// lower stage is named).
TEST(EditorProve, TheMapNamesTheBuiltInStageAsHardOnTheSameGrid) {
    runGame([&](TestGame& game) {
        auto editor = openEditorOn(game, "lvl23.csv", shippedLevel(23));
        ASSERT_TRUE(editor);
        editor->prove(EditorLayer::oneThreadGrid());
        auto prove = proveLayer(game);
        ASSERT_TRUE(prove);
        for (int f = 0; f < 20 && !prove->report(); ++f) game.frames(1);
        ASSERT_NE(prove->report(), nullptr);
        EXPECT_EQ(prove->report()->cleared, 18);
        EXPECT_TRUE(shows(*prove, "About as hard as stage 23"));
    });
}

}  // namespace
