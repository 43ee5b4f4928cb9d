#pragma once
// The stage a past attempt is played again on: a built-in stage's packed
// level file, an additional stage's document from the game server, a
// player's stage kept on the device or fetched from the stage service. And
// whether that text is still the one the attempt was played on.

#include <functional>
#include <optional>
#include <string>

#include "services/PlayHistory.h"
#include "stagedoc/StageSource.h"

/// The stage to play a replay on.
struct ReplayStage {
    StageSource source;
    /// The stage's text hashes otherwise than when the attempt was played.
    bool changed = false;
};

class ReplayStages {
public:
    /// The text a built-in stage is played from: its packed level file, ""
    /// for stages 1 and 2 (the tutorial's own fields, no file).
    static std::string builtinText(int stage);
    /// True when `hash` (a whole hash or a link's short one) is the start of
    /// the hash of `text`.
    static bool sameText(const std::string& hash, const std::string& text);
    /// Finds the stage of `entry` and hands it to `done` (on a later frame),
    /// or nothing with the message key to show: "STAGE_NOT_FOUND",
    /// "SERVICE_UNREACHABLE" (a player's stage) or "NETWORK_ERROR" (an
    /// additional stage the game server did not give).
    static void open(const HistoryEntry& entry,
                     std::function<void(std::optional<ReplayStage>, const std::string& messageKey)> done);
};
