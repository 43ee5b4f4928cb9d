#pragma once
// Changing screens. Screens never include each other: each one asks this
// module for the next screen, and only its source file knows every screen.
// A new screen adds its way in here.

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "engine/scene/KeyFocus.h"
#include "engine/scene/Layer.h"
#include "engine/scene/Scene.h"
#include "solving/DropGrid.h"
#include "stagedoc/StageSource.h"

class MenuLayer;
class EditorSession;
struct HistoryEntry;
struct ReplayLink;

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
    /// Replaces the running scene with the settings screen.
    static void toSettings();
    /// Replaces the running scene with the title, as a fresh install starts
    /// (after the save data was erased).
    static void toFreshStart();
    /// A hand-over has been recorded: a running menu is made anew, so its
    /// stage grid shows the stages as cleared, as soon as no alert or loading
    /// overlay shows and no tile has been tapped (at once, mostly).
    static void showHandOver();

    /// Replaces the running scene with the game screen playing `stage` (a
    /// stage document, or a level text as the built-in stage it stands for:
    /// 3 and 4 on the tutorial) on trial: no energy is paid and nothing is
    /// written to the save data. With `drop` the game chooses the size and
    /// drops by itself. Leaving the game (home, back) runs `back`, which puts
    /// up the screen the trial came from. `ended` hears how each attempt
    /// ended, with its drop.
    static void toTrial(const StageSource& stage, std::optional<TrialDrop> drop, std::function<void()> back,
                        std::function<void(bool cleared, std::optional<TrialDrop> drop)> ended = {});
    /// Players of the solve grid's drops on `stage`, played on the model as a
    /// trial plays it.
    static DropPlayerFactory trialDropPlayers(const StageSource& stage);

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

    /// Replaces the running scene with the editor on a stage made from the
    /// menu's MAKE page, kept in the data folder: the new stage
    /// ("stage-new.json", as it was last saved) when `id` is "", else a new
    /// version of the player's stage `id` from its `document`
    /// ("stage-ID.json"). Leaving the editor goes back to the menu.
    static void toMadeStage(const std::string& id, const std::string& document);

    /// Replaces the running scene with the game on the player's stage `id`
    /// with its document `document`. Each attempt's end is reported to the
    /// stage service (a clear with its drop) and a clear is recorded here.
    static void toPlayerStage(const std::string& id, const std::string& document);
    /// Opens the player's stage `id`: its kept document, else the service's,
    /// with the loading overlay on `loadingHost` meanwhile; then the game.
    /// When there is none, `failed` gets the message key to show:
    /// "STAGE_NOT_FOUND" or "SERVICE_UNREACHABLE". One opening at a time.
    static void openPlayerStage(const std::string& id, engine::Node* loadingHost,
                                std::function<void(const std::string& messageKey)> failed);
    /// Replaces the running scene with the game on `date`'s daily stage `id`
    /// (its document `document`), played as a player's stage is: the day's
    /// first attempt is its ranked run, sent to the service; later ones are
    /// practice, and the result says which.
    static void toDailyStage(const std::string& date, const std::string& id, const std::string& document);
    /// Opens the player's stage `id` from a link: as openPlayerStage over the
    /// running scene, and on failure a new menu with the message in its alert.
    static void openPlayerStageLink(const std::string& id);

    /// Plays the past attempt `entry` again on the game screen, from the same
    /// start with the same drop, as a trial (nothing paid or saved): the
    /// stage is found first (ReplayStages), with the loading overlay over the
    /// running scene; a stage whose text has changed since says so in an
    /// alert before it plays. Leaving the game runs `back`. When the stage
    /// cannot be had, `failed` gets the message key to show.
    static void watchAgain(const HistoryEntry& entry, std::function<void()> back,
                           std::function<void(const std::string& messageKey)> failed);
    /// Plays the attempt of a replay link (also on a fresh save): as
    /// watchAgain, back to the menu after it, and on failure a new menu with
    /// the message in its alert.
    static void openReplayLink(const ReplayLink& replay);

    /// Builds the main menu's pages onto `menu` (the stage select page, tag
    /// `MenuLayer::kStagePageTag`, then MAKE, the players' stages, FIND, DAILY and HISTORY) and
    /// returns them in order. Each page tells the menu when a request of its
    /// own starts and ends; every page's keyboard focus also reaches `tabs`.
    static std::vector<std::shared_ptr<engine::Layer>> addMenuPages(
        MenuLayer& menu, std::function<std::vector<engine::FocusTarget>()> tabs);
};
