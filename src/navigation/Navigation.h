#pragma once
// Changing screens. Screens never include each other: each one asks this
// module for the next screen, and only its source file knows every screen.
// A new screen adds its way in here.

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "engine/scene/Layer.h"
#include "engine/scene/Scene.h"
#include "solving/DropGrid.h"

class MenuLayer;
class EditorSession;

/// A drop the game makes by itself on a trial, as the stage tool's sim and
/// solve play one: the size button (0, 1 or 2), the field x of the drop, and
/// the seconds after the size choice at which the finger is lifted.
using TrialDrop = Drop;

class Navigation {
public:
    /// The scene a run starts on: the title, or stage `stage` as the stage
    /// grid opens it (0 for the title).
    static engine::ScenePtr firstScene(int stage);

    /// A game scene for stage `stage`: 1 to 4 on the tutorial, 5 to 50 from
    /// the level files, 51 and up the additional stage `stage - 50`.
    static engine::ScenePtr createGameScene(int stage);
    /// Replaces the running scene with the game on stage `stage`.
    static void toStage(int stage);

    /// Replaces the running scene with a new main menu.
    static void toMenu();
    /// Replaces the running scene with a new main menu that shows `message` in
    /// an error alert with one button captioned `caption`.
    static void toMenu(const std::string& message, const std::string& caption);
    /// A hand-over has been recorded: a running menu is made anew, so its
    /// stage grid shows the stages as cleared, as soon as no alert or loading
    /// overlay shows and no tile has been tapped (at once, mostly).
    static void showHandOver();

    /// Replaces the running scene with the game screen playing the stage
    /// document `document` on trial: no energy is paid and nothing is written
    /// to the save data. With `drop` the game chooses the size and drops by
    /// itself. Leaving the game (home, back) runs `back`, which puts up the
    /// screen the trial came from.
    static void toTrial(const std::string& document, std::optional<TrialDrop> drop, std::function<void()> back);
    /// Players of the solve grid's drops on the stage document `document`,
    /// played as a trial plays it: headless games on worker threads reading
    /// the packed resources this thread's game reads.
    static DropPlayerFactory trialDropPlayers(const std::string& document);

    /// The stage editor's session on the stage file `path` (a level file or a
    /// stage document; a new stage when there is no such file), or nullptr
    /// with `error` when the file cannot be edited.
    static std::shared_ptr<EditorSession> openEditor(const std::string& path, std::string& error);
    /// The same on `text` as the contents of a file named `name` (empty: a new stage).
    static std::shared_ptr<EditorSession> openEditorOnText(const std::string& name, const std::string& text,
                                                           std::string& error);
    /// A scene of the stage editor on `session`, as the session was left.
    static engine::ScenePtr createEditorScene(const std::shared_ptr<EditorSession>& session);
    /// Replaces the running scene with the editor on `session`.
    static void toEditor(const std::shared_ptr<EditorSession>& session);

    /// Builds the main menu's pages onto `menu` (the stage select page, tag
    /// `MenuLayer::kStagePageTag`) and returns them in order. Each page tells
    /// the menu when a request of its own starts and ends.
    static std::vector<std::shared_ptr<engine::Layer>> addMenuPages(MenuLayer& menu);
};
