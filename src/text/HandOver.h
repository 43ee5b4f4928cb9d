#pragma once
// Hand-overs of cleared stages: the link "pomu-plus://clear/3+4+12" (a start
// of the desktop program, or its link socket), the page's fragment
// "#clear/3+4+12", and the "+"-separated text they carry, which the host's
// callback hands over as it is. One reader for all of them, with the limits
// that keep whatever a link may record inside what the save file holds.
//
// The same ways carry a player's stage to open: "pomu-plus://stage/ID" and
// the page's "#stage/ID", whose hand-over text is "stage/ID"; and a past
// attempt to play again: "pomu-plus://replay/…" and the page's "#replay/…",
// whose hand-over text is "replay/…" (text/ReplayLink.h).

#include <cstddef>
#include <optional>
#include <string>
#include <vector>

/// The longest hand-over link taken, in bytes (a page's fragment counts as
/// the link it stands for).
inline constexpr size_t kMaxHandOverLinkBytes = 4096;
/// The most "+"-separated pieces one hand-over may have; a longer one is
/// refused whole.
inline constexpr size_t kMaxHandOverPieces = 1000;
/// The most additional stages a server's count may announce.
inline constexpr int kMaxAdditionalStages = 1'000'000;
/// The highest stage number that can exist: 50 built-in stages, then the
/// additional ones.
inline constexpr int kHighestStageNumber = 50 + kMaxAdditionalStages;

/// The stage text of a link of the game's URL scheme: its last path segment
/// after "pomu-plus://", percent-decoded ("pomu-plus://clear/3+4+12" ->
/// "3+4+12"); a link to a player's stage keeps its kind
/// ("pomu-plus://stage/ab12cd34" -> "stage/ab12cd34"), and so does a replay
/// link ("pomu-plus://replay/12_1_320_75_3fa2c91b" -> "replay/12_1_320_75_3fa2c91b"). Nothing for a text of
/// another scheme.
std::optional<std::string> handOverTextOfLink(const std::string& link);

/// The link a page's address fragment (without "#") stands for:
/// "clear/3+4+12" -> "pomu-plus://clear/3+4+12", "stage/ID" ->
/// "pomu-plus://stage/ID", "replay/…" -> "pomu-plus://replay/…". Nothing for a fragment that is no hand-over
/// ("top", "edit%00", "").
std::optional<std::string> linkOfFragment(const std::string& fragment);

/// What a hand-over text names.
struct HandOverReading {
    /// The stage numbers, in the text's order (repeats included).
    std::vector<int> stages;
    /// Each piece that names no stage, escaped for a log line.
    std::vector<std::string> refusedPieces;
    /// Why the whole text is refused ("" when it is not): more pieces than
    /// kMaxHandOverPieces. Nothing is read from such a text.
    std::string refusal;
};

/// Reads a "+"-separated hand-over text. A piece names stage N when its
/// leading decimal digits (after blanks) make a number from 1 to
/// kHighestStageNumber; any other piece ("", "abc", "-5", "0", a number
/// beyond every stage) names none.
HandOverReading readHandOverText(const std::string& text);

/// The id of the player's stage a hand-over text opens ("stage/ab12cd34" ->
/// "AB12CD34"), or nothing when the text is not one (a cleared-stage text,
/// or an id that is not 8 characters of an id).
std::optional<std::string> playerStageOfHandOver(const std::string& text);

/// Why `link` is not a hand-over that can be taken ("" when it is one): too
/// long, raw control characters, not a pomu-plus:// link, too many pieces,
/// no piece that names a stage, a player's stage link without a sound id, or
/// a replay link whose fields are not those of one (readReplayHandOver).
std::string handOverLinkProblem(const std::string& link);
