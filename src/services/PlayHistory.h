#pragma once
// Every attempt the player ends with a result, kept in the data folder
// ("playHistory.json"; in the page, the page's storage): the stage and the
// hash of its text, the size chosen, the x and the lift time of the drop, how
// it ended and in which frame, and when. The newest kPlayHistoryLimit are
// kept; the next one drops the oldest.
//
// The file is written as the save data is: replaced atomically, never larger
// than its own reader takes, each entry checked by the reader's rules before
// it is written. A file that cannot be read (not JSON, not a history, too
// large, not a regular file) is an empty history, and it is moved aside as
// "playHistory.json.bad" (then ".bad.1", ...) before the next write, so what
// it held is never overwritten. A single entry out of its ranges is skipped.
//
// An entry: {"stage": 12 or "AB12CD34", "hash": 16 hex digits, "size": 0–2,
// "x": field x and "at": seconds (both absent without a drop), "end":
// "cleared" | "top" | "countdown" | "missed", "frame": the end's frame,
// "when": seconds since 1970, "pauses": [[from, to], ...] (absent without)}.

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "play/Attempt.h"
#include "play/PlayDrop.h"
#include "text/ReplayLink.h"

/// The most attempts kept.
inline constexpr size_t kPlayHistoryLimit = 1000;

/// One attempt as the history keeps it.
struct HistoryEntry {
    int stage = 0;             ///< the stage number (1–50, 51 and up additional); 0 on a player's stage
    std::string playerStage;   ///< the player's stage id ("" on a numbered stage)
    std::string stageHash;     ///< textHash of the stage's level file or document
    int sizeTag = 1;           ///< the size button, 0–2
    std::optional<float> x;    ///< the field x of the drop; nothing when the attempt ended before one
    double at = 0;             ///< seconds from the choice to the lift (0 without a drop)
    AttemptEnd end = AttemptEnd::None;
    uint64_t endFrame = 0;     ///< the attempt's frame that ended it
    int64_t when = 0;          ///< seconds since 1970 when it ended
    /// Where it was paused (the frames go on, the balls stand still), at most kMaxReplayPauses.
    std::vector<AttemptPause> pauses;
    bool operator==(const HistoryEntry&) const = default;

    /// True when each field lies in its range: what the reader takes, and so
    /// all the writer writes.
    bool isValid() const;
    /// The drop to play it again with (a drop that never comes when it had none).
    Drop drop() const;
    /// Its replay link's fields.
    ReplayLink replay() const;
    /// The entry a replay link stands for (no end, frame or time).
    static HistoryEntry ofReplay(const ReplayLink& replay);
    /// The stage's name in a list: "12", "52", or the player's stage id.
    std::string stageName() const;
};

/// The name of an attempt's end in the file and the traces ("cleared", "top",
/// "countdown", "missed"; "none" for no result).
const char* attemptEndName(AttemptEnd end);

class PlayHistory {
public:
    /// The history's file name in the data folder.
    static constexpr const char* kFileName = "playHistory.json";
    /// The largest history file read (1 000 entries take about 150 KB).
    static constexpr size_t kMaxFileBytes = 1u << 20;

    /// The kept attempts, oldest first. A damaged file reads as none.
    static std::vector<HistoryEntry> entries();
    /// Appends `entry`, dropping the oldest beyond kPlayHistoryLimit. False
    /// (the file unchanged, a log line) when the entry is out of its ranges or
    /// the file could not be written.
    static bool record(const HistoryEntry& entry);
    /// The full path of the history file.
    static std::string filePath();
};
