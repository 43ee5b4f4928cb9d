// The editor's basics for players on real scenes driven by touches: a ball
// dragged, duplicated, mirrored, every ball cleared and given back by undo, a
// stage named on the pad and the name kept, the speed handle's place in the
// order of what a touch reaches at each window size, the first-use tutorial,
// and no English left on screen in another language.

#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <cmath>
#include <fstream>

#include "engine/io/PropertyList.h"
#include "engine/platform/Application.h"
#include "layout/FieldPhysics.h"
#include "navigation/Navigation.h"
#include "screens/editor/EditorLayer.h"
#include "screens/editor/EditorPath.h"
#include "screens/editor/StageNamePad.h"
#include "screens/editor/StageNames.h"
#include "services/DataManager.h"
#include "services/SaveKeys.h"
#include "tests/support/TestGame.h"

namespace {

TestGameOptions sized(engine::Size frame) {
    TestGameOptions o;
    o.frame = frame;
    return o;
}

/// The editor on a new stage document holding `balls`, running; the tutorial
/// already seen unless `freshSave`.
std::shared_ptr<EditorLayer> openEditor(TestGame& game, const std::vector<BallDescription>& balls,
                                        bool freshSave = false,
                                        EditorSession::Kind kind = EditorSession::Kind::Document) {
    if (!freshSave) DataManager::getInstance()->setBoolData(savekeys::kEditorTutorialSeen, true);
    // 640 design units wide, as tall as the frame's shape asks, as the game starts.
    const engine::Size frame = game.director().frameSize();
    game.director().setDesignResolution({640, frame.height * 640 / frame.width}, engine::ResolutionPolicy::ExactFit);
    const bool level = kind == EditorSession::Kind::Level;
    auto session = std::make_shared<EditorSession>((game.dir / (level ? "stage.csv" : "stage.json")).string(), kind, balls);
    game.director().runWithScene(Navigation::createEditorScene(session));
    game.frames(2);
    return EditorLayer::fromScene(game.director().runningSceneRef());
}

void touch(TestGame& game, engine::Vec2 from, engine::Vec2 to) {
    engine::EventDispatcher& events = game.director().eventDispatcher();
    events.dispatchTouch(engine::TouchPhase::Began, 0, from);
    for (int step = 1; step <= 4; ++step) events.dispatchTouch(engine::TouchPhase::Moved, 0, from + (to - from) * (step / 4.0f));
    events.dispatchTouch(engine::TouchPhase::Ended, 0, to);
    game.frames(1);
}

void tap(TestGame& game, engine::Vec2 at) { touch(game, at, at); }

engine::Vec2 cellPoint(const EditorLayer& editor, int px, int py) {
    BallDescription cell;
    cell.px = px;
    cell.py = py;
    return editor.geometry().toWindow(field::ballStart(cell));
}

engine::Vec2 middleOf(engine::Rect r) { return r.origin + engine::Vec2(r.size.width / 2, r.size.height / 2); }

void press(TestGame& game, const EditorLayer& editor, const std::string& key) {
    const std::optional<engine::Rect> rect = editor.buttonRect(key);
    ASSERT_TRUE(rect) << key << " is not on screen";
    tap(game, middleOf(*rect));
}

TEST(EditorBasics, DuplicateMirrorAndClearAllAreOneChangeEachThatUndoTakesBack) {
    struct Case {
        const char* what;
        std::vector<BallDescription> balls;  // the first is selected
        const char* button;
        bool made;
        std::vector<BallDescription> after;
    } cases[] = {
        {"duplicate to the right, with its speed and size", {{5, 3, 2, 4, 7}}, "EDITOR_DUPLICATE", true,
         {{5, 3, 2, 4, 7}, {6, 3, 2, 4, 7}}},
        {"duplicate to the left at the right wall", {{9, 3, 1, 1, 5}}, "EDITOR_DUPLICATE", true,
         {{9, 3, 1, 1, 5}, {8, 3, 1, 1, 5}}},
        {"duplicate above when both sides are taken", {{5, 3, 0, 0, 5}, {4, 3, 0, 0, 5}, {6, 3, 0, 0, 5}},
         "EDITOR_DUPLICATE", true, {{5, 3, 0, 0, 5}, {4, 3, 0, 0, 5}, {6, 3, 0, 0, 5}, {5, 2, 0, 0, 5}}},
        {"duplicate with no free cell beside it",
         {{1, 0, 0, 0, 5}, {2, 0, 0, 0, 5}, {1, 1, 0, 0, 5}, {2, 1, 0, 0, 5}}, "EDITOR_DUPLICATE", false, {}},
        {"mirror: column and sideways speed", {{2, 1, 3, 6, 4}}, "EDITOR_MIRROR", true, {{8, 1, -3, 6, 4}}},
        {"mirror in the middle column turns only the speed", {{5, 4, -7, 0, 5}}, "EDITOR_MIRROR", true,
         {{5, 4, 7, 0, 5}}},
        {"mirror onto another ball", {{3, 2, 1, 0, 5}, {7, 2, 0, 0, 5}}, "EDITOR_MIRROR", false, {}},
        {"clear all", {{3, 2, 1, 0, 5}, {7, 2, 0, 0, 5}, {5, 8, -2, 9, 0}}, "EDITOR_CLEAR_ALL", true, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        runGame([&](TestGame& game) {
            auto editor = openEditor(game, c.balls);
            ASSERT_TRUE(editor);
            editor->session().select(0);
            press(game, *editor, c.button);
            if (!c.made) {
                EXPECT_EQ(editor->session().balls(), c.balls);
                EXPECT_FALSE(editor->session().canUndo());
                ASSERT_TRUE(editor->session().refusal());
                EXPECT_NE(editor->status().find(editor->session().refusal()->message), std::string::npos)
                    << editor->status();
                return;
            }
            EXPECT_EQ(editor->session().balls(), c.after);
            if (c.after.size() > c.balls.size()) {
                EXPECT_EQ(editor->session().selected(), c.after.size() - 1);
            }
            press(game, *editor, "EDITOR_UNDO");
            EXPECT_EQ(editor->session().balls(), c.balls);
            EXPECT_FALSE(editor->session().canUndo()) << "one change, one undo";
            press(game, *editor, "EDITOR_REDO");
            EXPECT_EQ(editor->session().balls(), c.after);
        });
    }
}

TEST(EditorBasics, AnyBallDraggedMovesToTheCellItIsLetGoOn) {
    runGame([](TestGame& game) {
        auto editor = openEditor(game, {{2, 2, 3, 1, 5}, {6, 5, 0, 0, 5}});
        ASSERT_TRUE(editor);
        EXPECT_FALSE(editor->session().selected());
        touch(game, cellPoint(*editor, 6, 5), cellPoint(*editor, 8, 7));  // not selected before
        EXPECT_EQ(editor->session().balls()[1], (BallDescription{8, 7, 0, 0, 5}));
        EXPECT_EQ(editor->session().selected(), 1u);
        touch(game, cellPoint(*editor, 2, 2), cellPoint(*editor, 8, 7));  // onto the other ball: refused
        EXPECT_EQ(editor->session().balls()[0], (BallDescription{2, 2, 3, 1, 5}));
        press(game, *editor, "EDITOR_UNDO");
        EXPECT_EQ(editor->session().balls()[1], (BallDescription{6, 5, 0, 0, 5}));
    });
}

// Issue of the handle: it sits off its ball, takes only a drag that starts
// on it, and never a tap meant for a ball or a cell, on every window.
TEST(EditorBasics, TheSpeedHandleTakesOnlyDragsOnItselfAtEveryWindowSize) {
    for (const engine::Size frame : {engine::Size{390, 844}, engine::Size{640, 1136}, engine::Size{1280, 720}}) {
        SCOPED_TRACE(std::to_string(int(frame.width)) + "x" + std::to_string(int(frame.height)));
        // A still ball selected in the middle, balls right above and beside it.
        const std::vector<BallDescription> balls{{5, 4, 0, -5, 5}, {5, 3, 0, 0, 5}, {6, 4, 0, 0, 5}};
        runGame(
            [&](TestGame& game) {
                auto editor = openEditor(game, balls, false, EditorSession::Kind::Level);  // my −5: a still ball
                ASSERT_TRUE(editor);
                const EditorGeometry& g = editor->geometry();
                auto selectMiddle = [&] {
                    editor->session().select(0);
                    tap(game, cellPoint(*editor, 5, 4));  // a tap on the selected ball keeps it selected
                    ASSERT_EQ(editor->session().selected(), 0u);
                };
                selectMiddle();
                // Every button a fingertip wide and high (44 pixels) on the phone.
                if (frame.width == 390)
                    for (const std::string key : {"EDITOR_PLAY", "EDITOR_SIZE_UP", "EDITOR_HELP"}) {
                        const engine::Rect r = *editor->buttonRect(key);
                        EXPECT_GE(r.size.height / g.unitsPerPixel, 44) << key;
                        EXPECT_GE(r.size.width / g.unitsPerPixel, 44) << key;
                    }
                // The ball above and the ball beside take their taps though the handle's reach covers them.
                for (const size_t other : {size_t(1), size_t(2)}) {
                    selectMiddle();
                    tap(game, cellPoint(*editor, balls[other].px, balls[other].py));
                    EXPECT_EQ(editor->session().selected(), other);
                    EXPECT_EQ(editor->session().balls(), balls);
                }
                // An empty cell next to the handle: a ball placed there, no speed changed.
                selectMiddle();
                tap(game, cellPoint(*editor, 4, 3));
                EXPECT_EQ(editor->session().balls().size(), 4u);
                EXPECT_EQ(editor->session().balls()[0], balls[0]);
                press(game, *editor, "EDITOR_UNDO");
                // Dragging the selected ball moves it; dragging the handle sets the speed.
                selectMiddle();
                touch(game, cellPoint(*editor, 5, 4), cellPoint(*editor, 4, 6));
                EXPECT_EQ(editor->session().balls()[0], (BallDescription{4, 6, 0, -5, 5}));
                press(game, *editor, "EDITOR_UNDO");
                selectMiddle();
                // The handle of a still ball stands just beyond its edge, where no other ball is.
                const std::optional<engine::Vec2> handle = editor->handlePoint();
                ASSERT_TRUE(handle);
                for (const BallDescription& b : balls) {
                    const engine::Vec2 d = *handle - cellPoint(*editor, b.px, b.py);
                    EXPECT_GT(std::hypot(d.x, d.y), field::ballDiameter(b.size) * g.scale / 2)
                        << "the handle on the ball at px " << b.px << ", py " << b.py;
                }
                touch(game, *handle, *handle + engine::Vec2(3 * EditorLayer::kArrowStep * g.scale, 0));
                EXPECT_EQ(editor->session().balls()[0], (BallDescription{5, 4, 3, -5, 5}));
                EXPECT_EQ(editor->session().balls()[1], balls[1]);
            },
            sized(frame));
    }
}

TEST(EditorBasics, TheFullestStagesPathGrowsOverThreeFramesIntoTheWholeOne) {
    std::vector<BallDescription> balls;
    for (int i = 0; i < 81; ++i) balls.push_back({1 + i / 9, i % 9, (i * 7) % 21 - 10, (i * 3) % 11, i % 10});
    std::vector<size_t> dots;
    runGame([&](TestGame& game) {
        auto editor = openEditor(game, balls);
        ASSERT_TRUE(editor);
        tap(game, cellPoint(*editor, balls[40].px, balls[40].py));
        ASSERT_EQ(editor->session().selected(), std::optional<size_t>(40));
        // The tap drew a share, and each frame after it the next one.
        dots.push_back(editor->pathDotCount());
        for (int frame = 0; frame < 4; ++frame) {
            game.frames(1);
            dots.push_back(editor->pathDotCount());
        }
    });
    ASSERT_EQ(dots.size(), 5u);
    const size_t whole = ballPath(balls, 40, EditorLayer::kPathSeconds, EditorLayer::kPathEvery).points.size() - 1;
    EXPECT_GT(dots[0], 0u);
    EXPECT_LT(dots[0], dots[1]);
    EXPECT_EQ(dots[3], whole) << "the path is drawn whole within three frames";
    EXPECT_EQ(dots[4], whole);
}

TEST(EditorBasics, AStageNamedOnThePadKeepsItsNameInTheSaveData) {
    runGame([](TestGame& game) {
        auto editor = openEditor(game, {{5, 0, 0, 0, 5}});
        ASSERT_TRUE(editor);
        const std::string path = editor->session().path();
        auto pad = [&] {
            return std::dynamic_pointer_cast<StageNamePad>(game.director().runningScene()->childByTag(StageNamePad::kTag));
        };
        auto typeOnPad = [&](const std::string& keys) {
            for (const char c : keys) {
                ASSERT_TRUE(pad());
                const std::optional<engine::Rect> key = pad()->keyRect(c);
                ASSERT_TRUE(key) << c;
                tap(game, middleOf(*key));
            }
        };
        press(game, *editor, "EDITOR_NAME");
        typeOnPad("ROXX<<SE 2");
        // A tap on an empty cell under the pad (between its keys) reaches nothing.
        const std::string keys = "ABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789-< !^";
        std::optional<engine::Vec2> free;
        for (int px = 1; px <= 9 && !free; ++px)
            for (int py = 1; py <= 8 && !free; ++py)
                if (std::none_of(keys.begin(), keys.end(),
                                 [&](char c) { return pad()->keyRect(c)->contains(cellPoint(*editor, px, py)); }))
                    free = cellPoint(*editor, px, py);
        ASSERT_TRUE(free);
        tap(game, *free);
        EXPECT_EQ(editor->session().balls().size(), 1u);
        EXPECT_EQ(pad()->typed(), "ROSE 2");
        typeOnPad("!");
        game.frames(1);
        EXPECT_FALSE(pad());
        EXPECT_EQ(stageName(path), "ROSE 2");
        EXPECT_FALSE(editor->session().isModified()) << "the file holds no name: nothing to save";

        // Cancel keeps the name; the keyboard types too, lower case as upper, nothing else.
        press(game, *editor, "EDITOR_NAME");
        game.director().eventDispatcher().dispatchText("ab\xC3\xA9/");
        EXPECT_EQ(pad()->typed(), "ROSE 2AB");
        typeOnPad("^");
        game.frames(1);
        EXPECT_EQ(stageName(path), "ROSE 2");

        // A new editor on the file shows it; the save data holds it for that file alone.
        auto again = openEditor(game, {});
        ASSERT_TRUE(again);
        bool shown = false;
        std::function<void(const engine::Node&)> look = [&](const engine::Node& node) {
            if (auto label = dynamic_cast<const engine::Label*>(&node)) shown |= label->string().rfind("ROSE 2", 0) == 0;
            for (const engine::NodePtr& child : node.children()) look(*child);
        };
        look(*again);
        EXPECT_TRUE(shown);
        EXPECT_EQ(stageName(path + ".other.json"), "");
        // Too long a name is cut; an unreadable entry in the save data is no name.
        setStageName(path, std::string(40, 'X'));
        EXPECT_EQ(stageName(path), std::string(kMaxStageNameLength, 'X'));
        DataManager::getInstance()->setFileText(savekeys::kStageNames, "{not json");
        EXPECT_EQ(stageName(path), "");
    });
}

TEST(EditorBasics, TheTutorialShowsOnceGoesOnAsThePlayerDoesEachStepAndComesBackOnRequest) {
    runGame([](TestGame& game) {
        auto editor = openEditor(game, {}, true);
        ASSERT_TRUE(editor);
        ASSERT_EQ(editor->tutorialStep(), 0);
        EXPECT_TRUE(DataManager::getInstance()->getBoolData(savekeys::kEditorTutorialSeen));
        // Its buttons come first; the field still takes taps under it.
        tap(game, cellPoint(*editor, 3, 2));  // step 1: place a ball
        EXPECT_EQ(editor->session().balls().size(), 1u);
        EXPECT_EQ(editor->tutorialStep(), 1);
        press(game, *editor, "EDITOR_NEXT");
        EXPECT_EQ(editor->tutorialStep(), 2);
        press(game, *editor, "EDITOR_SIZE_UP");  // step 3: a size
        EXPECT_EQ(editor->tutorialStep(), 3);
        EXPECT_EQ(editor->session().balls()[0].size, 6);
        press(game, *editor, "EDITOR_NEXT");
        ASSERT_EQ(editor->tutorialStep(), 4);
        EXPECT_TRUE(editor->buttonRect("EDITOR_DONE"));
        press(game, *editor, "EDITOR_DONE");
        EXPECT_FALSE(editor->tutorialStep());
        EXPECT_FALSE(editor->buttonRect("EDITOR_NEXT"));

        // Not by itself again; the panel's button brings it back, and Skip ends it.
        auto again = openEditor(game, {}, true);
        EXPECT_FALSE(again->tutorialStep());
        press(game, *again, "EDITOR_HELP");
        EXPECT_EQ(again->tutorialStep(), 0);
        press(game, *again, "EDITOR_SKIP");
        EXPECT_FALSE(again->tutorialStep());
    });
}

TEST(EditorBasics, AStepOfTheTutorialGoesOnAfterAPlayTest) {
    runGame([](TestGame& game) {
        auto editor = openEditor(game, {{5, 0, 0, 0, 5}}, true);
        ASSERT_TRUE(editor);
        for (int i = 0; i < 3; ++i) press(game, *editor, "EDITOR_NEXT");
        ASSERT_EQ(editor->tutorialStep(), 3);
        press(game, *editor, "EDITOR_PLAY");
        game.frames(2);
        EXPECT_FALSE(EditorLayer::fromScene(game.director().runningSceneRef())) << "the play-test shows";
        EXPECT_EQ(editor->session().tutorialStep(), 4) << "the step asking for a play is done";
    });
}

/// Every label's text under `node`.
void collectTexts(const engine::Node& node, std::vector<std::string>& out) {
    if (!node.isVisible()) return;
    if (auto label = dynamic_cast<const engine::Label*>(&node); label && !label->string().empty())
        out.push_back(label->string());
    for (const engine::NodePtr& child : node.children()) collectTexts(*child, out);
}

TEST(EditorBasics, EveryEditorTextStandsInTheStringTableInFourLanguages) {
    const engine::ValueVector table = engine::readValueVectorFile(std::string(POMU_RESOURCE_DIR) + "/data/str.plist");
    ASSERT_GE(table.size(), 6u);
    size_t keys = 0;
    for (const auto& [key, english] : table[2].asMap()) {
        if (key.rfind("EDITOR_", 0) != 0) continue;
        ++keys;
        EXPECT_TRUE(table[0].asMap().count(key) && table[0].asMap().at(key).asBool()) << key << " is not translated";
        for (size_t language = 2; language <= 5; ++language) {
            const engine::ValueMap& texts = table[language].asMap();
            EXPECT_TRUE(texts.count(key) && !texts.at(key).asString().empty()) << key << " in dictionary " << language;
        }
    }
    EXPECT_GE(keys, 60u);
}

TEST(EditorBasics, InJapaneseKoreanAndChineseNoEnglishWordIsLeftOnTheEditor) {
    for (const char* language : {"ja", "ko", "zh"}) {
        SCOPED_TRACE(language);
        runGame([&](TestGame& game) {
            engine::setLanguage(language);
            // A selected ball with a problem, the tutorial, and a refusal in the status line.
            auto editor = openEditor(game, {{5, 0, 0, 0, 5}, {5, 0, 0, 0, 5}, {3, 1, 1, 0, 5}, {7, 1, 0, 0, 5}}, true);
            ASSERT_TRUE(editor);
            editor->session().select(2);
            press(game, *editor, "EDITOR_MIRROR");
            std::vector<std::string> texts;
            collectTexts(*editor, texts);
            ASSERT_GT(texts.size(), 20u);
            for (std::string text : texts) {
                if (text.rfind("stage.json", 0) == 0) continue;  // the file's own name
                // px and py name the grid's axes, as the numbers along it do.
                for (const std::string axis : {"px", "py"})
                    for (size_t at; (at = text.find(axis)) != std::string::npos;) text.replace(at, 2, "  ");
                int run = 0;
                for (const char c : text) {
                    run = std::isalpha(static_cast<unsigned char>(c)) ? run + 1 : 0;
                    EXPECT_LT(run, 3) << "English left: \"" << text << "\"";
                    if (run >= 3) break;
                }
            }
            engine::setLanguage("");
        });
    }
}

}  // namespace
