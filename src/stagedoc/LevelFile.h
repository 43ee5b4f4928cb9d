#pragma once
// Level files ("data/lvl%d.csv"): a header line the game ignores, then one
// ball per line, "px,py,mx,my,size", each field a decimal integer read by its
// leading digits (so a trailing "\r" does no harm); fields after the fifth are
// ignored.

#include <string>
#include <vector>

#include "stagedoc/BallDescription.h"

/// The header line written by `formatLevelText`.
inline constexpr const char* kLevelHeader = "px,py,mx,my,size";

/// Reads level-file text. A line with fewer than five fields is skipped and
/// listed as a problem; a field without a number reads as 0 and is listed too.
/// A file of more than kMaxStageBalls (81) balls is refused: no balls, and
/// the problem on the line of the 82nd.
/// The empty piece after a final "\n" is the end of the file, not a line.
/// Listed as losses: a first line that describes a ball (the game skips it as
/// the header), a field that is more than a decimal integer ("3x", "1.5"), and
/// fields after the fifth.
StageReading readLevelText(const std::string& text);

/// The first line of a level text (the header), without its line break.
std::string levelHeaderOf(const std::string& text);

/// The level-file text of `balls` in their order: `header`, then one line per
/// ball, each line ending with `lineEnd`.
std::string formatLevelText(const std::vector<BallDescription>& balls, const std::string& header = kLevelHeader,
                            const std::string& lineEnd = "\n");
