#pragma once
// The stage editor, in the game's look: the field at its real proportions
// with the grid of the stage format below its bottom edge (columns px 1–9,
// rows py 0–8, numbered), every ball at its size with its arrow, the texts
// over the field's top (the stage's name, the ball count and size, the
// selected ball, what happened last) and a panel of buttons beside it, in as
// many columns as leave the field largest (one on a phone held upright). The
// code is split by concern: EditorLayer.cpp (scene, keys, the actions,
// play-test, save and leaving), EditorPanel.cpp (the layout, the panel and the
// texts), EditorTutorial.cpp (the first-use tutorial), EditorSaveAs.cpp (Save
// As), EditorField.cpp (drawing the field and the balls), EditorInput.cpp
// (taps and drags on the field).
//
// On the field: a tap on an empty cell places a ball of the last size, a tap
// on a ball selects it, any ball dragged to another cell moves there, and a
// drag from the selected ball's handle (the tip of its velocity arrow, or just
// off the ball where no other ball is) sets its speed steps; the selected
// ball's path over its first seconds is drawn as dots. Buttons take a touch
// first, then balls; the handle takes only a drag that starts on it (a tap
// there is a tap on the cell below). Keys: 0–9 set the size, Delete removes
// the selected ball, Ctrl+Z and Ctrl+Shift+Z undo and redo, Ctrl+S saves,
// Ctrl+Shift+S saves as (on the desktop), the arrows move the selected ball
// one cell, Enter plays, Escape leaves (asking first when there are unsaved
// changes). Every change is checked (EditorSession); a problem is shown
// beside the ball it concerns. Every text comes from the string table.
//
// The panel's actions stand in one table in panelActions (a caption's key
// and a function of this layer each): a new action is one more line there.
// playTest with a TrialDrop plays one given drop on the game screen.

#include <algorithm>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "engine/base/Geometry.h"
#include "engine/event/Events.h"
#include "engine/scene/Label.h"
#include "engine/scene/Layer.h"
#include "engine/scene/Scene.h"
#include "navigation/Navigation.h"
#include "screens/editor/EditorSession.h"
#include "services/NativeHost.h"
#include "stagedoc/StageRanges.h"

/// Where the editor puts the field on a window of W × H design units: the
/// field's bottom-left corner at `origin`, field units times `scale`; and the
/// panel of buttons beside it, in columns: one on a phone held upright, more
/// on a wide window, so that the field is as large as the window allows.
struct EditorGeometry {
    float scale = 1;
    engine::Vec2 origin;
    /// The panel's top-left corner on the window, its scale (window units per
    /// panel unit) and its columns of buttons. Everything right of panelLeft
    /// is the panel's.
    engine::Vec2 panelOrigin;
    float panelLeft = 0;
    float panelScale = 1;
    int panelColumns = 1;
    /// Design units per point of the window (a pixel, a CSS pixel in a page).
    float unitsPerPixel = 1;
    /// A button of the panel in panel units, and the gap between two.
    static constexpr float kButtonWidth = 150, kButtonHeight = 78, kButtonGap = 8;
    /// No text is smaller than this many pixels.
    static constexpr float kLeastTextPixels = 12;
    /// No button is taller than this many pixels (on a wide window).
    static constexpr float kMostButtonPixels = 60;

    /// The geometry for a window of `window` design units shown on `pixels`
    /// pixels (the same number when not given), with a panel of `buttons`.
    static EditorGeometry forWindow(engine::Size window, std::optional<engine::Size> pixels = std::nullopt,
                                    size_t buttons = 15);
    /// A text size of `wanted` design units, raised to the least readable size.
    float textSize(float wanted) const { return std::max(wanted, kLeastTextPixels * unitsPerPixel); }
    /// The diameter of the selected ball's handle as drawn, and of the circle
    /// that takes a drag on it, in design units.
    float handleDiameter() const;
    float handleReach() const;
    /// The rectangle of the panel's button `index` on the window (row by row).
    engine::Rect buttonRect(size_t index) const;
    /// A field point (units from the bottom edge's left end) on the window, and back.
    engine::Vec2 toWindow(engine::Vec2 fieldPoint) const { return origin + fieldPoint * scale; }
    engine::Vec2 toField(engine::Vec2 windowPoint) const { return (windowPoint - origin) * (1 / scale); }
    /// The cell (px, py) whose centre is nearest a window point (any integers).
    std::pair<int, int> cellAt(engine::Vec2 windowPoint) const;
};

class EditorLayer : public engine::Layer {
public:
    /// Scene tag of the editor layer.
    static constexpr int kTag = 923;
    /// The arrow of a velocity: (mx, my + 5) × this many field units, so the
    /// handle moves this far for one speed step.
    static constexpr float kArrowStep = 16;
    /// How long a path the dots show, and every how many frames a dot.
    static constexpr float kPathSeconds = 3;
    static constexpr int kPathEvery = 6;
    /// How much of a path's physics one frame plays (ballPath's share): a
    /// second of the fullest stage's. A path that needs more grows over the
    /// next frames, so no frame waits for the whole of a crowded stage.
    static constexpr size_t kPathBallStepsPerFrame = size_t(kMaxStageBalls) * 60;

    /// A scene holding a new editor layer on `session`.
    static engine::ScenePtr createScene(const std::shared_ptr<EditorSession>& session);
    /// The editor layer of a scene made by createScene, or nullptr.
    static std::shared_ptr<EditorLayer> fromScene(const engine::ScenePtr& scene);

    explicit EditorLayer(std::shared_ptr<EditorSession> session);
    /// Builds the screen and its listeners.
    void initialize();

    // ---- the panel's actions (EditorLayer.cpp) ----------------------------
    /// "Play": the stage in the game screen on trial; back here afterwards.
    /// With `drop` the game makes that drop by itself. Refused while the
    /// stage has problems.
    void playTest(std::optional<TrialDrop> drop = std::nullopt);
    /// "Prove" (EditorProve.cpp): plays `grid` on the stage on worker threads
    /// with a progress bar, then shows the clear map (ProveLayer); a tapped
    /// lit drop is played on trial. Refused while the stage has problems.
    /// Without a grid: solve's full grid, or where the platform has no worker
    /// threads (a page) the one-thread grid.
    void prove(std::optional<DropGridShape> grid = std::nullopt);
    /// The grid "Prove" plays on one thread: every fourth x (0, 32, …, 640)
    /// and every fourth lift time (0, 0.4, …, 8 s) of the full grid, 1 323
    /// drops (a few seconds in a page).
    static DropGridShape oneThreadGrid();
    /// True while the proof or its map shows over the editor.
    bool isProving() const;
    /// "Publish" (EditorPublish.cpp): the stage, as a document, to the stage
    /// service with the drop that cleared it in the last play-test; the id
    /// and links it gets (with share), or why it was refused, in the alert.
    /// Offered only while canPublish.
    void publish();
    /// True when the stage is a document and a play-test cleared it as it stands.
    bool canPublish() const;
    /// What a play-test of `session` does with an attempt's end: a clear
    /// with its drop is kept as the stage's proof.
    static std::function<void(bool, std::optional<TrialDrop>)> keepClearing(std::shared_ptr<EditorSession> session);
    /// True while the name pad shows over the editor.
    bool isNaming() const;
    /// "Save": writes the file (EditorSession::save) and says how it went.
    void save();
    /// "Save As" (where the host has no file picker: the desktop): a field
    /// in the alert, prefilled with the file's path, where the player types a
    /// path (Enter saves, Escape cancels, Backspace takes back a character).
    void saveAs();
    /// What Enter does with the path typed: one relative to the edited file's
    /// folder is taken from there; a name that ends in neither ".json" nor
    /// ".csv" is refused; another file already there is replaced only when the
    /// player says so. Then the stage is written as that file
    /// (EditorSession::saveAs) and the editor edits it.
    void saveAsTyped(const std::string& typed);
    /// The window's size in the points the player sees (CSS pixels in a page),
    /// which the editor's least text and button sizes are counted in.
    static engine::Size framePoints();
    /// True where Save As is offered: the host has no file picker.
    static bool canSaveAs();
    /// "Open" (where the host lets the player pick a file: a page): the
    /// player's file in the editor, asking first when there are unsaved changes.
    void open();
    /// What open does with the file picked.
    void openPicked(const NativeHost::PickedFile& file);
    void undo();
    void redo();
    /// Removes the selected ball.
    void deleteBall();
    /// A copy of the selected ball in a free cell beside it.
    void duplicateBall();
    /// The selected ball mirrored across the field's middle.
    void mirrorBall();
    /// Every ball removed, as one change that undo takes back.
    void clearAll();
    /// "Name": the name pad over the editor; the name it gives is kept for
    /// this stage file (StageNames.h).
    void nameStage();
    /// Keeps `name` as the stage's name and shows it.
    void setName(const std::string& name);
    /// The first-use tutorial from its first step (the "?" button; on the
    /// first start of the editor by itself).
    void showTutorial();
    /// The tutorial's step showing (0 to kTutorialSteps − 1), if it shows.
    std::optional<int> tutorialStep() const { return session_->tutorialStep(); }
    /// Its next step, or its end after the last; skipTutorial ends it at once.
    /// Either way it is not shown by itself again.
    void nextTutorialStep();
    void skipTutorial();
    static constexpr int kTutorialSteps = 5;
    /// The rectangle on the window of the button captioned by the string
    /// table's `key` (panel, tutorial), if one shows.
    std::optional<engine::Rect> buttonRect(const std::string& key) const;
    /// Moves the selected ball by `columns` and `rows` cells (the arrow keys).
    void moveBy(int columns, int rows);
    /// Sets the size of the selected ball and of the next new one.
    void chooseSize(int size);
    /// The size shown (the selected ball's, else the next new one's) one step up or down.
    void stepSize(int by);
    /// Leaves the editor (its session's way out, else the program ends); asks
    /// first when there are unsaved changes. True when it leaves at once.
    bool leave() { return askToLeave(session_, session_->wayOut()); }
    /// Leaving the editor on `session` from whatever screen shows (the editor,
    /// a play-test, a drop from the clear map): with unsaved changes the
    /// question "Save" (and leave), "Don't save" (leave) or "Stay" over the
    /// running scene, else it leaves at once (then true): by `wayOut`, or,
    /// without one, the program ends.
    static bool askToLeave(const std::shared_ptr<EditorSession>& session, std::function<void()> wayOut = {});

    EditorSession& session() const { return *session_; }
    const EditorGeometry& geometry() const { return geometry_; }
    /// What the status line says now.
    const std::string& status() const { return status_; }
    /// Where the selected ball's handle stands on the window (none without a selected ball).
    std::optional<engine::Vec2> handlePoint() const;
    /// How many dots of the selected ball's path are drawn so far.
    size_t pathDotCount() const { return pathLayer_ ? pathLayer_->children().size() : 0; }

    /// From now on closing the window leaves as leave() does, on the
    /// play-tests started from here too.
    void onEnter() override;
    /// A resized window: the screen is laid out again.
    void designSizeChanged(engine::Size from, engine::Size to) override;

private:
    /// A button on screen: its caption's key, its rectangle on the window and what it does.
    struct Button {
        std::string key;
        engine::Rect rect;
        std::function<void()> action;
        std::function<bool()> enabled;
    };
    /// One action of the panel: its caption's key, what it does, when it can.
    struct PanelAction {
        std::string key;
        std::function<void()> action;
        std::function<bool()> enabled;
    };
    /// What a touch on the field is doing.
    enum class Gesture { None, Panel, Handle, MoveBall, TapEmpty };

    // EditorPanel.cpp
    /// The panel's actions in their order: a new action is one more line there.
    std::vector<PanelAction> panelActions();
    void buildPanel();
    /// The texts over the field's top: the name, the ball count and size, the
    /// selected ball, the status line.
    void buildHud();
    /// The trace's "editorLayout" event: where the buttons and the grid's cells are.
    void traceLayout() const;
    /// A button drawn on `parent` at `rect` (window units), taking touches.
    void addButton(engine::Node& parent, const std::string& key, engine::Rect rect, std::function<void()> action,
                   std::function<bool()> enabled, bool chosen = false);

    // EditorTutorial.cpp
    /// Shows step `step` (nullopt: none) from the next build, and traces it.
    void setTutorialStep(std::optional<int> step);
    /// Draws the tutorial's card for its step (nothing when it is not showing).
    void buildTutorial();
    /// Ends the tutorial and keeps in the save data that it was seen.
    void endTutorial();
    /// A change made while the tutorial shows: the step that asks for it is done.
    void tutorialHeard(const std::string& change);

    // EditorLayer.cpp
    /// After every action: the trace line, the status, the screen drawn again.
    void changed(const char* what, bool made, const std::string& status = "");
    void onKeyPressed(engine::KeyCode key);
    void onKeyReleased(engine::KeyCode key);

    // EditorSaveAs.cpp
    /// Shows the path typed so far in the alert.
    void showTypedPath();
    /// Stops taking text and keys for the field.
    void closePathField();
    /// Writes the stage as `path` and edits it from then on; says how it went.
    void writeAs(const std::string& path);

    // EditorField.cpp
    void buildField();
    /// Draws the balls, the selected ball's arrow, handle and path, and the problems again.
    void drawBalls();
    void drawSelection(const BallDescription& ball, const std::vector<BallDescription>& balls, size_t index);
    /// The dots of ball `index`'s path as far as this frame's share of its
    /// physics goes; the rest in the frames after.
    void drawPath(const std::vector<BallDescription>& balls, size_t index);
    void drawProblems();
    /// A label beside ball `index` (beside the ball count for nullopt).
    void besideBall(std::optional<size_t> index, const std::string& text, engine::Color4 color);
    /// The balls as they look now: with the change a drag is making shown.
    std::vector<BallDescription> shownBalls() const;
    /// The window point of a ball's arrow tip.
    engine::Vec2 arrowTip(const BallDescription& ball) const;

    // EditorInput.cpp
    bool onTouchBegan(engine::Touch& touch);
    void onTouchMoved(engine::Touch& touch);
    void onTouchEnded(engine::Touch& touch);
    /// The ball under a window point, if any.
    std::optional<size_t> ballUnder(engine::Vec2 windowPoint) const;
    /// The speed steps a handle drag that has reached a window point gives the
    /// selected ball: its steps when the drag began, moved by the drag.
    /// nullopt when no ball is selected.
    std::optional<std::pair<int, int>> velocityAt(engine::Vec2 windowPoint) const;
    /// Acts on a tap on the field that no ball took: places a ball in an
    /// empty cell of the grid, or selects what the cell holds (nothing off it).
    void tapCell(engine::Vec2 windowPoint);

    std::shared_ptr<EditorSession> session_;
    EditorGeometry geometry_;
    std::shared_ptr<engine::Layer> fieldLayer_, ballLayer_, pathLayer_;
    uint64_t pathShareFrame_ = UINT64_MAX;  ///< the frame pathShareLeft_ is of
    size_t pathShareLeft_ = 0;              ///< what that frame may still play of a path
    engine::NodePtr panelLayer_, hudLayer_, tutorialLayer_;
    engine::LabelPtr statusLabel_, countLabel_, aboutLabel_, nameLabel_;
    std::vector<Button> buttons_;
    std::string status_;
    engine::NodePtr pathField_;  ///< holds Save As's listeners while its field shows
    std::string typedPath_;      ///< what Save As's field holds
    bool backPressed_ = false;   ///< Escape went down on the editor (not under an alert)

    Gesture gesture_ = Gesture::None;
    engine::Vec2 touchStart_;
    std::optional<size_t> pressedBall_;
    bool pressedSelected_ = false;  ///< the ball pressed was the selected one
    bool dragging_ = false;
    engine::Vec2 dragPoint_;                    ///< where a ball being moved is shown
    std::optional<std::pair<int, int>> dragVelocity_;  ///< the speed steps a handle drag shows
    std::pair<int, int> grabVelocity_;                 ///< the speed steps when the handle was taken
};
