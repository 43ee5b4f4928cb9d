#pragma once
// A replay link: one past attempt written small enough for a chat message,
// "pomu-plus://replay/12_1_320.5_75_3fa2c91b" (the page's "#replay/…"). Its
// hand-over text is "replay/" and five fields joined by "_":
//
//   stage   a stage number (1–50 built-in, 51 and up additional) or a player's
//           stage id (8 characters, text/StageId.h)
//   size    the size button chosen, 0, 1 or 2
//   x       the field x of the drop, the shortest text that reads back as the
//           same float
//   lift    the frame after the choice in which the finger was lifted; 0 when
//           the attempt ended before any drop
//   hash    the first 8 hex digits of the hash of the stage's text (textHash of
//           its level file or document)
//
// and, when the attempt was paused, a sixth: each pause's first and last
// frame joined by "-", the pauses by "." ("_30-70.100-120").

#include <cstdint>
#include <optional>
#include <string>
#include <utility>
#include <vector>

/// The stage and the drop a replay link carries.
struct ReplayLink {
    int stage = 0;            ///< a stage number, or 0 on a player's stage
    std::string playerStage;  ///< the player's stage id ("" on a numbered stage)
    int sizeTag = 1;
    float x = 320;
    uint64_t liftFrame = 0;  ///< 0: no drop
    std::string shortHash;   ///< 8 lower-case hex digits
    /// The frames at which the attempt was paused and resumed, in order.
    std::vector<std::pair<uint64_t, uint64_t>> pauses;
    bool operator==(const ReplayLink&) const = default;
};

/// The largest field x a replay may drop at (either side of the field's left edge).
inline constexpr float kMaxReplayX = 100000;
/// The latest lift frame a replay may name: ten minutes after the choice.
inline constexpr uint64_t kMaxReplayLiftFrame = 60 * 60 * 10;
/// The most pauses a replay may hold.
inline constexpr size_t kMaxReplayPauses = 16;
/// How many hex digits of the stage's hash a link carries.
inline constexpr size_t kShortHashDigits = 8;

/// The hand-over text of `replay`: "replay/12_1_320.5_75_3fa2c91b".
std::string replayHandOverText(const ReplayLink& replay);
/// The link of `replay` for the desktop: "pomu-plus://replay/…".
std::string replayLinkText(const ReplayLink& replay);

/// The replay a hand-over text names ("replay/…"), or nothing when it is not
/// one or any field is out of its range.
std::optional<ReplayLink> readReplayHandOver(const std::string& text);

/// The shortest decimal text that reads back as the same float `x`.
std::string shortestFloatText(float x);
