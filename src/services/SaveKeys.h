#pragma once
// Every key the game stores, with its type and the one default its readers
// use. Kept in the save file and the stored settings through DataManager
// unless noted; "dataStage" and "dataHistory" are arrays of the save file
// alone. (The desktop program keeps its window's place in the stored
// settings beside them: app/WindowPlacement.cpp.)

/// A stored scalar: its key and the value read when neither store has it.
template <class T>
struct SaveKey {
    const char* name;
    T fallback;
};

/// A time stamp in seconds since 1970, read with the current time when
/// neither store has it.
struct TimeKey {
    const char* name;
};

namespace savekeys {

/// Energy points, 0 to 100.
inline constexpr SaveKey<int> kPoint{"point", 100};
/// When the energy points were last brought up to date.
inline constexpr TimeKey kPointTime{"time"};
/// The energy points the next share grants.
inline constexpr SaveKey<int> kShareBonus{"tmpInsentive", 100};
/// When a share bonus above 80 points was last granted.
inline constexpr SaveKey<long long> kShareTime{"shareTime", 0};
/// The highest stage that can be played: 50 plus the additional stages.
inline constexpr SaveKey<int> kMaxStage{"maxStage", 50};
/// The tag of the menu page the menu opens on (the stage select page's).
inline constexpr SaveKey<int> kMenuFocus{"dataMenuFocus", 2001};
/// The stage select page has shown its one review prompt.
inline constexpr SaveKey<bool> kReviewShown{"pomu_plus_review", false};

/// Stored settings alone, without DataManager: music and effects on.
inline constexpr SaveKey<bool> kPlaySound{"isPlaySound", true};
/// Stored settings alone: the title splash was shown in this launch.
inline constexpr SaveKey<bool> kSplashShown{"isShowSplash", true};

/// The save file alone: the stage service's token of this player (a
/// credential: never in the stored settings, a log or the trace).
inline constexpr const char* kPlayerToken = "playerToken";
/// The save file's array of the players' stages cleared here, by id.
inline constexpr const char* kClearedPlayerStages = "dataPlayerStages";
/// The save file's array of plays of players' stages that found no service,
/// oldest first, to send when it answers again: "ID" for a play, "ID SIZE X AT"
/// for a clear with its drop (services/PlayerStages.h).
inline constexpr const char* kWaitingPlays = "waitingPlays";
/// The save file's UTC day ("YYYY-MM-DD") of this save's last ranked daily run.
inline constexpr const char* kDailyRunDay = "dailyRunDay";

/// The editor's first-use tutorial has been shown (or skipped).
inline constexpr SaveKey<bool> kEditorTutorialSeen{"editorTutorialSeen", false};
/// The save file alone: the names the editor gave its stage files, a JSON
/// object from each file's path to its name (a stage document has no place
/// for one).
inline constexpr const char* kStageNames = "editorStageNames";
/// The save file's arrays: the cleared stages, and a history kept empty.
inline constexpr const char* kClearedStages = "dataStage";
inline constexpr const char* kHistory = "dataHistory";

}  // namespace savekeys
