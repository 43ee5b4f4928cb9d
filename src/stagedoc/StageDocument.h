#pragma once
// Stage documents: the JSON form of an additional stage,
//   {"balls":[{"px":"3","py":"0","mx":"-7","my":"2"}, ...]}
// with every value a string holding a decimal integer ("size" optional, 5 when
// absent; the other members 0 when absent). Readers accept any member order and
// whitespace; a member that is a JSON number is read as that number.

#include <string>
#include <vector>

#include "stagedoc/BallDescription.h"

/// Reads a stage document with jsoncpp's reader. Every fault is listed with its
/// line: text that does not parse, a root that is not an object, "balls" that is
/// not an array or holds more than 81 entries, an entry that is not an object, a
/// member that is neither a string nor a whole number, or a value outside the
/// document ranges (StageRanges.h). A reading with any problem must not be played;
/// its `balls` then hold only the entries read without fault. Members given as
/// JSON numbers and text after the document's closing brace are read (the rest
/// is ignored) and listed with their lines in `formatFaults`.
StageReading readStageDocument(const std::string& text);

/// The balls in the canonical document's order: by column from left to right
/// and within a column from the highest py down (balls in the same cell keep
/// their order).
std::vector<BallDescription> canonicalBallOrder(std::vector<BallDescription> balls);

/// The canonical text of a stage: compact JSON, members in byte order, balls by
/// column from left to right and within a column from the highest py down (balls
/// in the same cell keep their order); "size" only when it is not 5.
std::string canonicalStageDocument(std::vector<BallDescription> balls);

/// The text `pomu-stages canon` prints and the editor saves: the canonical
/// document and a line break.
std::string canonicalStageText(const std::vector<BallDescription>& balls);
