// The stage editor driven as a user drives it: `pomu-plus --headless --edit
// FILE` fed a replay of taps, drags and keys, then the file it saved, the
// trace it wrote and the save data it left.

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "ProgramRun.h"
#include "engine/io/PropertyList.h"
#include "layout/FieldPhysics.h"
#include "screens/editor/EditorLayer.h"

namespace {

using programrun::TempDir;

/// The editor's geometry on a window of `pixels` (design units 640 wide).
EditorGeometry geometryOf(engine::Size pixels) {
    // The design size keeps the width at 640 and takes the height from the window's proportions:
    // 1280 × 720 gives 640 × 360, and 640 × 1136 stays as it is. Going through the editor's own
    // geometry keeps the taps on target when its layout changes.
    return EditorGeometry::forWindow({640, 640 * pixels.height / pixels.width}, pixels);
}

/// The centre of the panel's button `index` on the 640 × 1136 window.
engine::Vec2 panelButton(size_t index) {
    // The index is the button's place in the editor's own order. A button added or moved there
    // shifts the constants below, and the scripts would then tap the wrong one.
    const engine::Rect r = geometryOf({640, 1136}).buttonRect(index);
    return r.origin + engine::Vec2(r.size.width / 2, r.size.height / 2);
}

// The panel's buttons on the 640 × 1136 window (the desktop's: Save As beside Save).
const engine::Vec2 kPlay = panelButton(0), kSave = panelButton(3), kSaveAs = panelButton(4), kUndo = panelButton(5),
                   kRedo = panelButton(6), kDelete = panelButton(9);

/// A replay written step by step, a few frames apart.
class Script {
public:
    /// The centre of cell (px, py) on the editor of a window of `pixels`.
    static engine::Vec2 cell(int px, int py, engine::Size pixels = {640, 1136}) {
        // The position comes from the game's own placement, field::ballStart, and is then turned
        // into window points. Cells outside the grid work too: the refusal tests aim at (4, -3),
        // (10, 2) and (4, 9).
        BallDescription ball;
        ball.px = px;
        ball.py = py;
        return geometryOf(pixels).toWindow(field::ballStart(ball));
    }
    /// The handle of a ball in cell (px, py) with speed steps (mx, my) whose arrow is longer than the ball.
    static engine::Vec2 handle(int px, int py, int mx, int my, engine::Size pixels = {640, 1136}) {
        // The 5 added to my is the arrow's length at speed zero, so a resting ball's handle sits
        // five arrow steps from the ball's centre along y, and steps (4, 2) put it at (4, 7)
        // steps.
        return cell(px, py, pixels) +
               engine::Vec2(float(mx), float(my + 5)) * (EditorLayer::kArrowStep * geometryOf(pixels).scale);
    }
    /// Where a handle drag that starts at `from` ends to change the speed steps by (mx, my).
    static engine::Vec2 handleMoved(engine::Vec2 from, int mx, int my, engine::Size pixels = {640, 1136}) {
        // No 5 is added here, as `from` already contains it: handle(5, 4, 0, 0) moved by (3, 2) is
        // the same point as handle(5, 4, 3, 2).
        return from + engine::Vec2(float(mx), float(my)) * (EditorLayer::kArrowStep * geometryOf(pixels).scale);
    }

    // A tap takes two frames and then leaves a gap of three: begun on frame 5, it ends on frame 6
    // and the next step starts on frame 10.
    Script& tap(engine::Vec2 p) {
        touch("began", p);
        touch("ended", p);
        frame_ += 3;
        return *this;
    }
    // The halfway point gives the editor two moves, so the drag passes between its ends instead of
    // jumping. Four touches and the gap take a drag begun on frame 5 to frame 12.
    Script& drag(engine::Vec2 from, engine::Vec2 to) {
        touch("began", from);
        touch("moved", from + (to - from) * 0.5f);
        touch("moved", to);
        touch("ended", to);
        frame_ += 3;
        return *this;
    }
    // The name goes into the JSON line unescaped and must be one the replay knows. Editor commands
    // such as "undo", "save" and "saveas" are sent this way as well as plain keys.
    Script& key(const std::string& name) {
        lines_ += "{\"frame\":" + std::to_string(frame_) + ",\"key\":\"" + name + "\"}\n";
        frame_ += 3;
        return *this;
    }
    /// Text typed, as a text field takes it.
    Script& type(const std::string& text) {
        // The text is not escaped either: a quote or a backslash in it would break the replay's
        // line. The whole text arrives in one event on one frame.
        lines_ += "{\"frame\":" + std::to_string(frame_) + ",\"text\":\"" + text + "\"}\n";
        frame_ += 3;
        return *this;
    }
    /// The window closed.
    Script& quit() {
        // The script can go on after this, since closing the window with unsaved changes brings up
        // a question that a later tap has to answer.
        lines_ += "{\"frame\":" + std::to_string(frame_) + ",\"app\":\"quit\"}\n";
        frame_ += 3;
        return *this;
    }
    /// Lets `frames` frames pass.
    Script& wait(int frames) {
        // Nothing is written to the replay. A wait at the end of a script still counts, because
        // runEditor takes the length of the run from frame().
        frame_ += frames;
        return *this;
    }
    const std::string& text() const { return lines_; }
    // The next free frame, which is past the last step and its gap.
    int frame() const { return frame_; }

private:
    // The frame moves on after every touch, so the phases of one gesture never share a frame and
    // are written in rising frame order.
    void touch(const char* phase, engine::Vec2 p) {
        lines_ += "{\"frame\":" + std::to_string(frame_++) + ",\"touch\":\"" + phase + "\",\"x\":" +
                  std::to_string(p.x) + ",\"y\":" + std::to_string(p.y) + "}\n";
    }
    std::string lines_;
    // The first step of a script falls on frame 5, after the editor has had a few frames on
    // screen.
    int frame_ = 5;
};

// What one run left behind, gathered after the program has ended, so a test compares the file and
// the trace without a live editor.
struct EditorRun {
    programrun::RunResult result;
    std::string saved;                 ///< the edited file afterwards ("" when there is none)
    std::vector<Json::Value> edits;    ///< the trace's edit events
    // Every event of the run in order; the tests pick the "scene", "alert", "gameover", "attempt"
    // and "exit" events out of it.
    std::vector<Json::Value> trace;
};

/// Runs the editor on `file` in `dir` (written first when `before` is given) with `script`, on a
/// window of `pixels`.
EditorRun runEditor(const TempDir& dir, const std::string& file, const Script& script, const std::string& before = "",
                    int frames = 0, engine::Size pixels = {640, 1136}) {
    // An empty `before` writes nothing: a file the test has already put there is left as it is,
    // and otherwise the editor starts a new stage at this path. A test that wants an empty file
    // therefore has to pass "\n".
    const std::string path = dir / file;
    if (!before.empty()) {
        // Binary mode keeps the line ends as given, which the byte for byte comparisons rely on.
        // The block closes the stream before the program opens the file.
        std::ofstream out(path, std::ios::binary);
        out << before;
    }
    {
        // The inner block ends the stream's life here, so the whole replay is on disk before the
        // program starts reading it.
        std::ofstream replay(dir / "editor.jsonl", std::ios::binary);
        replay << script.text();
    }
    EditorRun run;
    // With `frames` 0 the run lasts ten frames past the script's end, so the last step still takes
    // effect and reaches the trace. Tests that check when the program leaves give their own,
    // longer limit.
    run.result = programrun::run(programrun::pomuPlus(),
                                 {"--headless", "--data-dir", dir / "data", "--edit", path, "--replay",
                                  dir / "editor.jsonl", "--trace", dir / "trace.jsonl", "--size",
                                  std::to_string(int(pixels.width)) + "x" + std::to_string(int(pixels.height)),
                                  "--frames", std::to_string(frames ? frames : script.frame() + 10)},
                                 dir);
    // This reads the path the editor was started with. After a Save As it is still the old file,
    // and the new one has to be read separately.
    run.saved = programrun::readText(path);
    run.trace = programrun::readTrace(dir / "trace.jsonl");
    run.edits = programrun::eventsOf(run.trace, "edit");
    return run;
}

// Each step acts on the ball selected last, so the order of the script decides the result: the 7
// comes before the second tap because a new ball takes the last size used.
TEST(EditorReplay, PlacingSettingAVelocityAndASizeThenSavingWritesTheCanonicalDocument) {
    TempDir dir;
    Script script;
    // The third ball would be size 7 as well without its own "0". The handle drags start from
    // speed (0, 0), the speed of a ball just placed; starting elsewhere would miss the handle.
    script.tap(Script::cell(3, 0))                                      // a ball of size 5, selected
        .key("7")                                                       // size 7
        .drag(Script::handle(3, 0, 0, 0), Script::handle(3, 0, 4, 2))   // velocity (4, 2)
        .tap(Script::cell(7, 4))                                        // a second ball: the last size, 7
        .tap(Script::cell(1, 8))
        .key("0")                                                       // the third one is size 0
        .drag(Script::handle(1, 8, 0, 0), Script::handle(1, 8, -30, 40))  // beyond the ranges: (-10, 10)
        .tap(kSave);
    const EditorRun run = runEditor(dir, "made.json", script);
    ASSERT_EQ(run.result.status, 0) << run.result.err;
    // The balls were made in columns 3, 7 and 1 but are saved as 1, 3 and 7: a document is written
    // in its canonical order, not in the order of making. Numbers are strings, and each ball's
    // members are in alphabetical order.
    const std::string expected =
        "{\"balls\":[{\"mx\":\"-10\",\"my\":\"10\",\"px\":\"1\",\"py\":\"8\",\"size\":\"0\"},"
        "{\"mx\":\"4\",\"my\":\"2\",\"px\":\"3\",\"py\":\"0\",\"size\":\"7\"},"
        "{\"mx\":\"0\",\"my\":\"0\",\"px\":\"7\",\"py\":\"4\",\"size\":\"7\"}]}\n";
    EXPECT_EQ(run.saved, expected);
    // The same bytes as the stage tool's canonical form of what was saved.
    const programrun::RunResult canon = programrun::run(programrun::pomuStages(), {"canon", dir / "made.json"}, dir);
    EXPECT_EQ(canon.out, expected);
    // Calling back() on an empty vector is undefined, so an editor that wrote no edit events has
    // to fail the test here first.
    ASSERT_FALSE(run.edits.empty());
    EXPECT_EQ(run.edits.back()["change"].asString(), "save");
    EXPECT_TRUE(run.edits.back()["made"].asBool());
}

// A level file is held to other rules than a document: it may carry a negative my, and its balls
// keep their order. Playing and saving both refuse while a ball lies outside the grid.
TEST(EditorReplay, ALevelFileKeepsItsOwnRangesAndOrderAndAProblemNamesTheBallByItsCell) {
    TempDir dir;
    Script script;
    // The first two steps must fail and leave the editor running, so that the same run can mend
    // the ball and then do both again. The arrow key works on the ball selected by the tap before
    // it.
    script.tap(kPlay)
        .tap(kSave)
        .tap(Script::cell(2, 9))  // the ball below the last row
        .key("up")                // into the grid: mended
        .key("enter")             // plays, slow ball and all
        .wait(20)
        .key("back")  // the size choice's back: the trial goes back to the editor
        .wait(10)
        .key("save");
    // The first ball, with my -3, is allowed in a level file. The second, on row 9, is the single
    // fault, one row below the last.
    const EditorRun run = runEditor(dir, "stage.csv", script, "px,py,mx,my,size\n5,0,0,-3,5\n2,9,3,1,7\n");
    ASSERT_EQ(run.result.status, 0) << run.result.err;
    // Six events for the six steps that reach the editor: play, save, the selecting tap, the move,
    // play and save. The indexes below count on this, and index 2 is the tap.
    ASSERT_EQ(run.edits.size(), 6u);
    EXPECT_EQ(run.edits[0]["change"].asString(), "play");
    EXPECT_FALSE(run.edits[0]["made"].asBool());
    EXPECT_EQ(run.edits[0]["status"].asString(), "Cannot play: ball at px 2, py 9: \"py\" is 9, outside 0 to 8");
    EXPECT_EQ(run.edits[1]["status"].asString(), "Cannot save: ball at px 2, py 9: \"py\" is 9, outside 0 to 8");
    EXPECT_EQ(run.edits[3]["change"].asString(), "move");
    EXPECT_TRUE(run.edits[3]["made"].asBool());
    EXPECT_TRUE(run.edits[4]["made"].asBool()) << "played";
    EXPECT_TRUE(run.edits[5]["made"].asBool()) << "saved";
    std::vector<std::string> scenes;
    // Every change of screen leaves one scene event, so the list shows that the refused play never
    // left the editor and that the second one came back.
    for (const Json::Value& e : programrun::eventsOf(run.trace, "scene")) scenes.push_back(e["layer"].asString());
    EXPECT_EQ(scenes, (std::vector<std::string>{"editor", "game", "editor"}));
    // The rising slow ball (my -3) stays; the balls keep the file's order, the order the game makes them in.
    EXPECT_EQ(run.saved, "px,py,mx,my,size\n5,0,0,-3,5\n2,8,3,1,7\n");
}

// Opening, playing and saving a shipped level must not rewrite it, not even its spacing or line
// ends. Every stage gets its own folder, save data and program run.
TEST(EditorReplay, EveryShippedStageOpensPlaysAndSavesByteForByte) {
    for (int stage = 1; stage <= 50; ++stage) {
        SCOPED_TRACE("stage " + std::to_string(stage));
        const std::string name = "lvl" + std::to_string(stage) + ".csv";
        const std::string shipped = programrun::readText(std::string(POMU_RESOURCE_DIR) + "/data/" + name);
        // An empty text would make runEditor write no file at all, and the editor would then open
        // a new stage instead of the shipped one.
        ASSERT_FALSE(shipped.empty());
        TempDir dir;
        Script script;
        // Nothing in the script changes the stage, so whatever differs in the saved file comes
        // from reading and writing it.
        script.key("enter").wait(20).key("back").wait(10).key("save");
        const EditorRun run = runEditor(dir, name, script, shipped);
        ASSERT_EQ(run.result.status, 0) << run.result.err;
        std::vector<std::string> scenes;
        for (const Json::Value& e : programrun::eventsOf(run.trace, "scene")) scenes.push_back(e["layer"].asString());
        // Stages 3 and 4 are played as the game plays them: on the tutorial.
        const std::string game = stage == 3 || stage == 4 ? "tutorial" : "game";
        EXPECT_EQ(scenes, (std::vector<std::string>{"editor", game, "editor"}));
        // Exactly the play and the save: a further event would mean that opening or coming back
        // from the trial counted as an edit.
        ASSERT_EQ(run.edits.size(), 2u);
        EXPECT_TRUE(run.edits[0]["made"].asBool()) << run.edits[0].toStyledString();
        EXPECT_TRUE(run.edits[1]["made"].asBool()) << run.edits[1].toStyledString();
        EXPECT_EQ(run.saved, shipped) << "saved unchanged, byte for byte";
    }
}

// Each case leaves its result in the saved document, so the history is checked through what Save
// writes and not through the editor's state.
TEST(EditorReplay, UndoAndRedoTakeBackAndRedoEveryChange) {
    // The steps below capture both cells by reference, which holds because they run inside this
    // test.
    const engine::Vec2 a = Script::cell(2, 0), b = Script::cell(5, 3);
    struct Case {
        const char* name;
        std::function<void(Script&)> steps;
        const char* document;
    };
    // A ball of size 5 is saved without a "size" member, so the undone size shows as a missing
    // member. In the delete undone twice, the second undo also takes back the placing; the two
    // redos place the ball and delete it again, which leaves no balls.
    const std::vector<Case> cases{
        {"two places, one undone", [&](Script& s) { s.tap(a).tap(b).key("undo"); },
         R"({"balls":[{"mx":"0","my":"0","px":"2","py":"0"}]})"},
        {"both undone, one redone by its button", [&](Script& s) { s.tap(a).tap(b).tap(kUndo).tap(kUndo).tap(kRedo); },
         R"({"balls":[{"mx":"0","my":"0","px":"2","py":"0"}]})"},
        {"a new change clears what could be redone", [&](Script& s) { s.tap(a).key("undo").tap(b).key("redo"); },
         R"({"balls":[{"mx":"0","my":"0","px":"5","py":"3"}]})"},
        {"a size undone", [&](Script& s) { s.tap(a).key("2").key("undo"); },
         R"({"balls":[{"mx":"0","my":"0","px":"2","py":"0"}]})"},
        {"a velocity undone and redone",
         [&](Script& s) { s.tap(a).drag(Script::handle(2, 0, 0, 0), Script::handle(2, 0, 3, 1)).key("undo").key("redo"); },
         R"({"balls":[{"mx":"3","my":"1","px":"2","py":"0"}]})"},
        {"a move undone and redone", [&](Script& s) { s.tap(a).drag(a, b).key("undo").key("redo"); },
         R"({"balls":[{"mx":"0","my":"0","px":"5","py":"3"}]})"},
        {"a delete undone, with the selection", [&](Script& s) { s.tap(a).key("delete").key("undo").key("9"); },
         R"({"balls":[{"mx":"0","my":"0","px":"2","py":"0","size":"9"}]})"},
        {"a delete by its button, undone twice and redone twice",
         [&](Script& s) { s.tap(a).tap(kDelete).key("undo").key("undo").key("redo").key("redo"); },
         R"({"balls":[]})"},
        {"more undos than changes", [&](Script& s) { s.tap(a).key("undo").key("undo").key("undo").key("redo"); },
         R"({"balls":[{"mx":"0","my":"0","px":"2","py":"0"}]})"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TempDir dir;
        Script script;
        // The case's steps are added before the tap on Save, so the file shows the state after the
        // last undo or redo.
        c.steps(script);
        script.tap(kSave);
        const EditorRun run = runEditor(dir, "stage.json", script);
        ASSERT_EQ(run.result.status, 0) << run.result.err;
        // The documents above leave out the line end that Save writes after the closing brace.
        EXPECT_EQ(run.saved, std::string(c.document) + "\n");
    }
}

// A refused move has to change nothing: the trace gives the reason and the file saved afterwards
// still has both balls in their old cells.
TEST(EditorReplay, ABallDraggedOutsideTheFormatIsRefusedWithTheProblemShown) {
    struct Case {
        engine::Vec2 to;
        const char* problem;
    };
    // The first three targets lie outside columns 1 to 9 or rows 0 to 8. The last is inside the
    // grid but taken by the other ball of the starting document.
    const std::vector<Case> cases{
        {Script::cell(4, -3), "\"py\" is -3, outside 0 to 8"},   // up into the field
        {Script::cell(10, 2), "\"px\" is 10, outside 1 to 9"},   // onto the right wall
        {Script::cell(4, 9), "\"py\" is 9, outside 0 to 8"},     // below the last row
        {Script::cell(6, 1), "cell px 6, py 1 already holds another ball"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.problem);
        TempDir dir;
        Script script;
        // The tap selects the ball before the drag picks it up at the same point. The final save
        // shows that the refusal left the document fit to be saved.
        script.tap(Script::cell(4, 2)).drag(Script::cell(4, 2), c.to).tap(kSave);  // selected, then dragged
        const EditorRun run = runEditor(dir, "stage.json", script, R"({"balls":[{"px":"6","py":"1"},{"px":"4","py":"2"}]})");
        ASSERT_EQ(run.result.status, 0) << run.result.err;
        // Without this flag a run that wrote no "move" event at all would pass, since the checks
        // in the loop would never be reached.
        bool refused = false;
        for (const Json::Value& e : run.edits) {
            if (e["change"] == "move") {
                EXPECT_FALSE(e["made"].asBool());
                EXPECT_EQ(e["problem"].asString(), c.problem);
                EXPECT_EQ(e["status"].asString(), std::string("Refused: ") + c.problem);
                refused = true;
            }
        }
        EXPECT_TRUE(refused);
        // Saving still puts the document into canonical form: column 4 comes before column 6, and
        // the missing speeds are written as 0.
        EXPECT_EQ(run.saved, R"({"balls":[{"mx":"0","my":"0","px":"4","py":"2"},{"mx":"0","my":"0","px":"6","py":"1"}]})" "\n");
    }
}

// The handle of a resting ball lies close to the cell above it, so a tap there could mean either.
// These cases fix the answer for windows of different scale and shape.
TEST(EditorReplay, BallsAndCellsTakeTheirTapsBeforeTheHandleAtEveryWindowSize) {
    constexpr engine::Size kTall{640, 1136}, kWide{1280, 720}, kPhone{1080, 2340};
    const std::string oneBall = R"({"balls":[{"px":"5","py":"4"}]})";
    const std::string twoBalls = R"({"balls":[{"px":"5","py":"3"},{"px":"5","py":"4"}]})";
    struct Case {
        const char* name;
        engine::Size window;
        std::string before;
        // The window is passed in so that the steps aim with the same geometry the program is
        // started with.
        std::function<void(Script&, engine::Size)> steps;  ///< after the ball in (5, 4) is selected
        const char* saved;
    };
    // A size key after a tap shows which ball is selected: the 9 lands on the ball above, and the
    // 2 on the clicked ball with its speed (3, 1) kept. Within a column the saved order puts row 4
    // before row 3.
    const std::vector<Case> cases{
        {"the empty cell right above", kTall, oneBall, [](Script& s, engine::Size w) { s.tap(Script::cell(5, 3, w)); },
         R"({"balls":[{"mx":"0","my":"0","px":"5","py":"4"},{"mx":"0","my":"0","px":"5","py":"3"}]})"},
        {"the ball right above, given size 9", kTall, twoBalls,
         [](Script& s, engine::Size w) { s.tap(Script::cell(5, 3, w)).key("9"); },
         R"({"balls":[{"mx":"0","my":"0","px":"5","py":"4"},{"mx":"0","my":"0","px":"5","py":"3","size":"9"}]})"},
        {"a neighbouring empty cell", kWide, oneBall, [](Script& s, engine::Size w) { s.tap(Script::cell(5, 3, w)); },
         R"({"balls":[{"mx":"0","my":"0","px":"5","py":"4"},{"mx":"0","my":"0","px":"5","py":"3"}]})"},
        {"a click on the selected ball keeps its speed", kWide, R"({"balls":[{"px":"5","py":"4","mx":"3","my":"1"}]})",
         [](Script& s, engine::Size w) { s.tap(Script::cell(5, 4, w)).key("2"); },
         R"({"balls":[{"mx":"3","my":"1","px":"5","py":"4","size":"2"}]})"},
        {"the selected ball dragged moves", kWide, oneBall,
         [](Script& s, engine::Size w) { s.drag(Script::cell(5, 4, w), Script::cell(3, 2, w)); },
         R"({"balls":[{"mx":"0","my":"0","px":"3","py":"2"}]})"},
        {"the handle dragged sets the speed", kWide, oneBall,
         [](Script& s, engine::Size w) {
             // The ball starts at speed zero, so its handle is found with steps (0, 0). The drag
             // then adds (3, 2), which is the speed saved.
             const engine::Vec2 handle = Script::handle(5, 4, 0, 0, w);
             s.drag(handle, Script::handleMoved(handle, 3, 2, w));
         },
         R"({"balls":[{"mx":"3","my":"2","px":"5","py":"4"}]})"},
        {"the handle dragged on a phone", kPhone, oneBall,
         [](Script& s, engine::Size w) {
             // The phone's scale differs, but the drag is counted in arrow steps, so the window's
             // size does not enter the expected speed.
             const engine::Vec2 handle = Script::handle(5, 4, 0, 0, w);
             s.drag(handle, Script::handleMoved(handle, -2, 4, w));
         },
         R"({"balls":[{"mx":"-2","my":"4","px":"5","py":"4"}]})"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TempDir dir;
        Script script;
        // Every starting document has a ball in (5, 4), so this tap selects it and places nothing.
        script.tap(Script::cell(5, 4, c.window));
        c.steps(script, c.window);
        // The save goes by key because kSave is a point on the 640 × 1136 window and would miss
        // the button on the others.
        script.key("save");
        const EditorRun run = runEditor(dir, "stage.json", script, c.before, 0, c.window);
        ASSERT_EQ(run.result.status, 0) << run.result.err;
        EXPECT_EQ(run.saved, std::string(c.saved) + "\n");
    }
}

// A trial is played to its end, a clear, because that is when an ordinary game would write to the
// save data.
TEST(EditorReplay, PlayTestComesBackToTheEditorAsItWasAndLeavesTheSaveDataAlone) {
    TempDir dir;
    Script script;
    // The waits carry the trial through its stages: ten frames before the size is chosen, sixty
    // before the drop, three hundred until the result can be tapped. The "3" is pressed without a
    // new tap on a ball, so it works only if the selection survived the trial.
    script.tap(Script::cell(4, 0))  // selects the ball there
        .tap(kPlay)
        .wait(10)
        .tap({320, 301})  // the largest size, for nothing
        .wait(60)
        .tap({320, 600})  // the drop: it clears this stage
        .wait(300)
        .tap({320, 600})  // the result of a stage without a next one: back
        .wait(5)
        .key("3")  // the ball selected before the play-test
        .tap(kSave);
    const EditorRun run = runEditor(dir, "stage.json", script, R"({"balls":[{"px":"4","py":"0"},{"px":"6","py":"0"}]})");
    ASSERT_EQ(run.result.status, 0) << run.result.err;
    std::vector<std::string> scenes;
    for (const Json::Value& e : programrun::eventsOf(run.trace, "scene")) scenes.push_back(e["layer"].asString());
    EXPECT_EQ(scenes, (std::vector<std::string>{"editor", "game", "editor"}));
    const std::vector<Json::Value> ends = programrun::eventsOf(run.trace, "gameover");
    // One end of game, so the taps after the drop did not start a second attempt.
    ASSERT_EQ(ends.size(), 1u);
    EXPECT_TRUE(ends[0]["cleared"].asBool());
    EXPECT_FALSE(ends[0]["next"].asBool());
    ASSERT_EQ(programrun::eventsOf(run.trace, "attempt").size(), 1u);
    // The size cost nothing, unlike in an ordinary game, where it is paid for in points.
    EXPECT_EQ(programrun::eventsOf(run.trace, "attempt")[0]["price"].asInt(), 0);
    // The 3 went to the ball in (4, 0), the one selected before the trial, and the other ball is
    // untouched.
    EXPECT_EQ(run.saved, R"({"balls":[{"mx":"0","my":"0","px":"4","py":"0","size":"3"},{"mx":"0","my":"0","px":"6","py":"0"}]})" "\n");
    // The data folder is new for this run, so the points are those a new save begins with. The
    // cleared trial neither changed them nor marked a stage as cleared.
    engine::ValueMap save = engine::readValueMapFile(dir / "data/saveData.db");
    EXPECT_EQ(save["point"].asInt(), 100);
    EXPECT_TRUE(programrun::clearedStages(dir / "data").empty());
}

// The question depends on unsaved changes, not on the screen that shows: it comes in the editor,
// at the size choice and while a ball rises.
TEST(EditorReplay, LeavingWithUnsavedChangesAsksFirstOnEveryScreen) {
    {
        TempDir dir;
        Script script;
        script.key("back");
        // The limit of 200 is far beyond the key on frame 5, so an exit before frame 20 can only
        // come from the key and not from the end of the run.
        const EditorRun run = runEditor(dir, "stage.json", script, "", 200);
        ASSERT_EQ(run.result.status, 0) << run.result.err;
        ASSERT_FALSE(programrun::eventsOf(run.trace, "exit").empty());
        EXPECT_LT(programrun::eventsOf(run.trace, "exit")[0]["frame"].asInt(), 20) << "nothing to save: it ends at once";
        EXPECT_TRUE(programrun::eventsOf(run.trace, "alert").empty());
    }
    // The question's buttons on the 640 × 1136 window, left to right.
    constexpr engine::Vec2 kDontSave{147, 428}, kStay{320, 428}, kSaveAndLeave{493, 428};
    const char* const kPlaced = R"({"balls":[{"mx":"0","my":"0","px":"5","py":"5"}]})" "\n";
    struct Case {
        const char* name;
        std::function<void(Script&)> leave;
        engine::Vec2 answer;
        const char* saved;  ///< the file afterwards
        bool ends;
        const char* lastScene;
    };
    // Staying and leaving without saving both leave no file, so `ends` tells them apart. Saving
    // during a trial must write the stage although the editor is not on screen.
    const std::vector<Case> cases{
        {"Escape in the editor, then stay", [](Script& s) { s.key("back"); }, kStay, "", false, "editor"},
        {"the window closed in the editor, leaving without saving", [](Script& s) { s.quit(); }, kDontSave, "", true,
         "editor"},
        {"the window closed during a play-test, saving", [](Script& s) { s.key("enter").wait(20).quit(); },
         kSaveAndLeave, kPlaced, true, "game"},
        {"the window closed while a play-test's ball rises, staying",
         [](Script& s) { s.key("enter").wait(10).tap({320, 301}).wait(30).quit(); }, kStay, "", false, "game"},
        {"the window closed during a play-test, leaving without saving",
         [](Script& s) { s.key("enter").wait(20).quit(); }, kDontSave, "", true, "game"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TempDir dir;
        Script script;
        // Placing this ball is the unsaved change; without it the program would leave without
        // asking.
        script.tap(Script::cell(5, 5));
        c.leave(script);
        // The five frames give the question time to appear before its button is tapped.
        script.wait(5).tap(c.answer);
        // The longest script, the one with the rising ball, gives its answer on frame 66, so 300
        // leaves ample room to tell leaving from staying.
        const EditorRun run = runEditor(dir, "stage.json", script, "", 300);
        ASSERT_EQ(run.result.status, 0) << run.result.err;
        const std::vector<Json::Value> alerts = programrun::eventsOf(run.trace, "alert");
        ASSERT_EQ(alerts.size(), 1u) << "one question, whichever screen shows";
        EXPECT_EQ(alerts[0]["message"].asString(), "Save the changes to stage.json before leaving?");
        std::vector<std::string> buttons;
        for (const Json::Value& b : alerts[0]["buttons"]) buttons.push_back(b.asString());
        EXPECT_EQ(buttons, (std::vector<std::string>{"DON'T SAVE", "STAY", "SAVE"}));
        // The exit event is also written when the run reaches its limit, so staying shows as
        // exactly frame 300. If there is no such event, at() throws and the test fails.
        const int exitFrame = programrun::eventsOf(run.trace, "exit").at(0)["frame"].asInt();
        if (c.ends) EXPECT_LT(exitFrame, 300) << "left after the answer";
        else EXPECT_EQ(exitFrame, 300) << "stays";
        // No file was there before the run, so an empty text means that nothing was saved.
        EXPECT_EQ(run.saved, c.saved);
        // A last scene of "game" shows that the question was put and answered on the trial's own
        // screen, without going back to the editor.
        EXPECT_EQ(programrun::eventsOf(run.trace, "scene").back()["layer"].asString(), c.lastScene);
    }
}

TEST(EditorReplay, CtrlSSavesTheArrowsMoveTheSelectedBallAndEnterPlays) {
    TempDir dir;
    Script script;
    // Down raises py and up lowers it. From (5, 0) the keys lead through (6, 0), (6, 1), (6, 2),
    // (5, 2) and (4, 2) to (4, 1).
    script.tap(Script::cell(5, 0))
        .key("right")
        .key("down")
        .key("down")
        .key("left")
        .key("left")
        .key("up")  // (4, 1)
        .key("save")
        .key("enter")
        .wait(20);
    const EditorRun run = runEditor(dir, "stage.json", script);
    ASSERT_EQ(run.result.status, 0) << run.result.err;
    EXPECT_EQ(run.saved, R"({"balls":[{"mx":"0","my":"0","px":"4","py":"1"}]})" "\n");
    std::vector<std::string> scenes;
    for (const Json::Value& e : programrun::eventsOf(run.trace, "scene")) scenes.push_back(e["layer"].asString());
    EXPECT_EQ(scenes, (std::vector<std::string>{"editor", "game"})) << "Enter played the stage";
    // An arrow off the grid is refused like a drag there.
    TempDir edge;
    Script off;
    // From the corner cell (1, 0) left would give column 0 and up row -1; both are refused, and
    // the ball is saved where it was placed.
    off.tap(Script::cell(1, 0)).key("left").key("up").key("save");
    const EditorRun refused = runEditor(edge, "stage.json", off);
    EXPECT_EQ(refused.saved, R"({"balls":[{"mx":"0","my":"0","px":"1","py":"0"}]})" "\n");
    // Event 0 is the placing, so event 1 is the refused step to the left.
    EXPECT_EQ(refused.edits.at(1)["problem"].asString(), "\"px\" is 0, outside 1 to 9");
}

// Saving has to leave the file's surroundings alone: its mode, a link that leads to it and the
// folder it lies in, whether the save succeeds or not.
TEST(EditorReplay, SaveWritesTheFileALinkNamesKeepsItsModeAndSaysWhyItCannot) {
    namespace fs = std::filesystem;
    const std::string before = R"({"balls":[]})" "\n", after = R"({"balls":[{"mx":"0","my":"0","px":"3","py":"3"}]})" "\n";
    struct Case {
        const char* name;
        fs::perms mode;
        bool throughLink;
        const char* status;  ///< the save's status; nullptr: saved
    };
    // The read-only cases must fail with the old text intact, and through a link it is the
    // target's mode that counts.
    const std::vector<Case> cases{
        {"a private file", fs::perms(0600), false, nullptr},
        {"a file others may read", fs::perms(0664), false, nullptr},
        {"a link to a file in another folder", fs::perms(0640), true, nullptr},
        {"a read-only file", fs::perms(0444), false, "the file is read-only"},
        {"a link to a read-only file", fs::perms(0444), true, "the file is read-only"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TempDir dir;
        fs::create_directories(dir / "stages");
        const std::string target = dir / "stages/real.json";
        // The unnamed stream closes at the end of this statement, so the text is on disk before
        // the mode is set. The mode has to come second: a file of mode 0444 could not be opened
        // for writing here.
        std::ofstream(target, std::ios::binary) << before;
        fs::permissions(target, c.mode);
        const std::string edited = c.throughLink ? dir / "link.json" : target;
        // A relative link is resolved from the folder the link lies in, so this one leads to
        // stages/real.json in the test's folder.
        if (c.throughLink) fs::create_symlink("stages/real.json", edited);
        Script script;
        script.tap(Script::cell(3, 3)).key("save");
        // No starting text is passed, so runEditor leaves alone the file, mode and link set up
        // above.
        const EditorRun run = runEditor(dir, c.throughLink ? "link.json" : "stages/real.json", script);
        ASSERT_EQ(run.result.status, 0) << run.result.err;
        EXPECT_EQ(programrun::readText(target), c.status ? before : after);
        // The mask drops whatever is not a permission bit before comparing.
        EXPECT_EQ(fs::status(target).permissions() & fs::perms::mask, c.mode) << "the file keeps its mode";
        if (c.throughLink) {
            EXPECT_TRUE(fs::is_symlink(fs::symlink_status(edited))) << "the link stays a link";
        }
        // The target's folder holds nothing but the stage, so a count above one means that
        // something was left over from writing it.
        size_t files = 0;
        for ([[maybe_unused]] const auto& f : fs::directory_iterator(dir / "stages")) ++files;
        EXPECT_EQ(files, 1u) << "no temporary file left beside it";
        ASSERT_FALSE(run.edits.empty());
        const Json::Value& save = run.edits.back();
        EXPECT_EQ(save["made"].asBool(), c.status == nullptr);
        if (c.status) {
            // The message names the path the editor was given, which is the link and not the file
            // behind it.
            EXPECT_EQ(save["status"].asString(), "Cannot save: cannot write " + edited + ": " + c.status);
        }
    }
}

// Each case types a name into the prefilled path and then looks at both files: the old one must
// never change, and the new one exists only if the save went through.
TEST(EditorReplay, SaveAsWritesTheTypedFileAndEditsItFromThenOn) {
    namespace fs = std::filesystem;
    const std::string kDocument = R"({"balls":[{"mx":"0","my":"0","px":"5","py":"5"}]})" "\n";
    const std::string kRisingLevel = "px,py,mx,my,size\n5,0,0,-3,5\n";
    // The replace question's right button ("Replace") on the 640 × 1136 window.
    constexpr engine::Vec2 kReplace{450, 428};
    struct Case {
        const char* name;
        const char* file;       ///< the edited file
        const char* before;     ///< its text
        // Both ways of opening the path field are used, as they should lead to the same one.
        bool byButton;          ///< the panel's button (else Ctrl+Shift+S)
        bool eraseAll;          ///< Backspace over the whole prefilled path (else over the file's name only)
        const char* typed;
        const char* answer;     ///< the last key: "enter" or "back"
        const char* other;      ///< a file already where the typed path points (nullptr: none)
        const char* written;    ///< the typed file afterwards (nullptr: not there)
        const char* status;     ///< the Save As status, DIR standing for the folder
    };
    // The ball in (5, 5) was there first and (3, 3) is added by the script, yet the document lists
    // column 3 first. The level file in the cases below keeps the order of making instead.
    const std::string kMadeDocument =
        R"({"balls":[{"mx":"0","my":"0","px":"3","py":"3"},{"mx":"0","my":"0","px":"5","py":"5"}]})"
        "\n";
    // "canon" is a marker for the document above, not a file's text. The pointers from c_str()
    // stay valid because the strings they come from live until the end of the test.
    const std::vector<Case> cases{
        {"a relative name by the button", "old.json", kDocument.c_str(), true, true, "new.json", "enter", nullptr,
         "canon", "Saved DIR/new.json"},
        {"the prefilled name edited by the keys", "old.json", kDocument.c_str(), false, false, "new.json", "enter",
         nullptr, "canon", "Saved DIR/new.json"},
        {"a document as a level file", "old.json", kDocument.c_str(), false, false, "new.csv", "enter", nullptr,
         "px,py,mx,my,size\n5,5,0,0,5\n3,3,0,0,5\n", "Saved DIR/new.csv"},  // the balls in the order made
        {"another file replaced when the player says so", "old.json", kDocument.c_str(), false, false, "new.json",
         "enter", "{\"balls\":[]}\n", "canon", "Saved DIR/new.json"},
        {"a name that is no stage file", "old.json", kDocument.c_str(), false, false, "new.txt", "enter", nullptr,
         nullptr, "Cannot save as DIR/new.txt: the name must end in .json or .csv"},
        {"a rising ball a document cannot hold", "old.csv", kRisingLevel.c_str(), false, false, "new.json", "enter",
         nullptr, nullptr,
         "Cannot save as DIR/new.json: a stage document cannot hold this stage: ball at px 5, py 0: \"my\" is -3, "
         "outside 0 to 10"},
        {"cancelled with Escape", "old.json", kDocument.c_str(), false, false, "new.json", "back", nullptr, nullptr,
         "Save as cancelled"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TempDir dir;
        const std::string folder = dir.path.string();
        const std::string old = dir / c.file, target = dir / c.typed;
        if (c.other) std::ofstream(target, std::ios::binary) << c.other;
        Script script;
        // The edit also means there are unsaved changes while the path is typed, so an Escape
        // taken for leaving would bring up the question about saving.
        script.tap(Script::cell(3, 3));  // a change, so that the old file must stay as it was
        if (c.byButton)
            script.tap(kSaveAs);
        else
            script.key("saveas");
        // Erasing just the name, 8 characters for old.json and 7 for old.csv, leaves the folder
        // and its slash in the field, and the typed name completes the path. Erasing everything
        // leaves a relative name.
        const size_t erase = c.eraseAll ? old.size() : std::string(c.file).size();
        // Every press takes three frames, so a long temporary path makes a long script;
        // runEditor's limit grows with it.
        for (size_t i = 0; i < erase; ++i) script.key("delete");
        script.type(c.typed).key(c.answer);
        // The replace question comes up only when the typed file is already there. In the other
        // cases a tap at this point would hit the editor itself.
        if (c.other) script.wait(5).tap(kReplace);
        script.wait(5);
        const EditorRun run = runEditor(dir, c.file, script, c.before);
        ASSERT_EQ(run.result.status, 0) << run.result.err;
        EXPECT_EQ(run.saved, c.before) << "the old file stays as it was";
        ASSERT_FALSE(run.edits.empty());
        // The Save As is the last edit event in every case, including the refused and the
        // cancelled ones.
        const Json::Value& saveAs = run.edits.back();
        EXPECT_EQ(saveAs["change"].asString(), "saveas");
        std::string status = c.status;
        // Only the first DIR is replaced, and the cancelled case has none, so its status is
        // compared as it stands.
        if (const size_t at = status.find("DIR"); at != std::string::npos) status.replace(at, 3, folder);
        EXPECT_EQ(saveAs["status"].asString(), status);
        EXPECT_EQ(saveAs["made"].asBool(), c.written != nullptr);
        // The replace question is an alert too and is allowed here; just the one about leaving
        // must not appear.
        for (const Json::Value& alert : programrun::eventsOf(run.trace, "alert"))
            EXPECT_EQ(alert["message"].asString().find("before leaving"), std::string::npos) << "Escape only cancels";
        if (!c.written) {
            // A name that was refused or cancelled must leave no new file, not even an empty one.
            EXPECT_EQ(fs::exists(target), c.other != nullptr);
            continue;
        }
        const std::string written = programrun::readText(target);
        // The comparison needs a std::string: comparing the two char pointers would compare
        // addresses, not text.
        if (std::string(c.written) == "canon") {
            EXPECT_EQ(written, kMadeDocument);
            EXPECT_EQ(programrun::run(programrun::pomuStages(), {"canon", target}, dir).out, written);
        } else {
            EXPECT_EQ(written, c.written);
        }
        EXPECT_EQ(saveAs["file"].asString(), target) << "the editor edits the new file";
    }
}

// The ball is placed after the Save As and then saved with the ordinary key. It must reach the new
// file and not the one the editor was started with.
TEST(EditorReplay, AfterSaveAsSaveWritesTheNewFile) {
    TempDir dir;
    const std::string before = R"({"balls":[]})" "\n";
    Script script;
    script.key("saveas");
    // Eight presses take away the prefilled file name and leave the folder in front of it.
    for (size_t i = 0; i < std::string("old.json").size(); ++i) script.key("delete");
    script.type("new.json").key("enter").wait(5).tap(Script::cell(4, 4)).key("save");
    const EditorRun run = runEditor(dir, "old.json", script, before);
    ASSERT_EQ(run.result.status, 0) << run.result.err;
    EXPECT_EQ(run.saved, before);
    EXPECT_EQ(programrun::readText(dir / "new.json"),
              R"({"balls":[{"mx":"0","my":"0","px":"4","py":"4"}]})" "\n");
    ASSERT_FALSE(run.edits.empty());
    EXPECT_EQ(run.edits.back()["status"].asString(), "Saved " + (dir / "new.json"));
}

TEST(EditorReplay, AFileItCannotEditIsABadArgument) {
    TempDir dir;
    struct Case {
        const char* name;
        const char* text;
        const char* message;
    };
    // The number after the file name is the line of the fault: in loose.json the ball stands on
    // the second line, hence 2. The later cases could be read loosely, but saving would drop or
    // change something, so they are refused when opened.
    for (const Case& c : std::vector<Case>{{"stage.txt", "", "not a level file (.csv) or a stage document (.json)"},
                                           {"stage.json", "{\"balls\":[", "stage.json:1: not JSON"},
                                           {"stage.json", R"({"balls":[{"px":"12"}]})", "\"px\" is 12, outside 1 to 9"},
                                           {"stage.csv", "h\n1,2\n", "stage.csv:2: fewer than five fields"},
                                           // What Save would not write back as it stands.
                                           {"reply.json", R"({"json":"{\"balls\":[]}"})",
                                            "reply.json:1: a stage server's reply, not a stage document"},
                                           {"typo.json", R"({"Balls":[{"px":"3"}]})",
                                            "typo.json:1: no \"balls\" member"},
                                           {"loose.json", "{\"balls\":[\n{\"px\":\"1.9\"}]}",
                                            "loose.json:2: ball at px 1, py 0: \"px\" is \"1.9\", not a whole decimal number"},
                                           {"sise.json", R"({"balls":[{"px":"2","sise":"3"}]})",
                                            "sise.json:1: ball at px 2, py 0: unknown member \"sise\""},
                                           {"nohead.csv", "3,0,0,0,5\n4,1,0,0,5\n",
                                            "nohead.csv:1: the first line describes a ball"}}) {
        SCOPED_TRACE(c.name + std::string(" ") + c.text);
        const std::string path = dir / c.name;
        // All cases share one folder, and opening the stream empties a file that an earlier case
        // of the same name left.
        std::ofstream(path, std::ios::binary) << c.text;
        // No frame limit is given, as the program has to end by itself with status 2 when it
        // refuses the file.
        const programrun::RunResult result =
            programrun::run(programrun::pomuPlus(), {"--headless", "--data-dir", dir / "data", "--edit", path}, dir);
        EXPECT_EQ(result.status, 2);
        EXPECT_NE(result.err.find(c.message), std::string::npos) << result.err;
    }
    // An empty file loses nothing: it is a new stage.
    Script script;
    // Cell (9, 8) is the far corner of the grid, the last column and the last row, and still takes
    // a ball.
    script.tap(Script::cell(9, 8)).tap(kSave);
    // The text is a lone line end because runEditor would write no file for an empty string, and
    // this case needs one that exists.
    const EditorRun run = runEditor(dir, "empty.json", script, "\n");
    ASSERT_EQ(run.result.status, 0) << run.result.err;
    EXPECT_EQ(run.saved, R"({"balls":[{"mx":"0","my":"0","px":"9","py":"8"}]})" "\n");
}

}  // namespace
