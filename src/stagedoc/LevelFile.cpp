/*
 * Converts between level-file text and lists of balls. Reading splits the text into lines and
 * fields, and sorts what it finds into problems, which make ok() false, and losses, which do not.
 * Most damage costs one line or one value, but too many balls refuse the whole file. Values are
 * taken as read, with no range check here, and writing keeps the order of the balls.
 */
#include "stagedoc/LevelFile.h"

#include <cctype>

#include "engine/base/Log.h"
#include "stagedoc/StageRanges.h"
#include "text/Utility.h"

namespace {

constexpr const char* kFieldNames[] = {"px", "py", "mx", "my", "size"};

// True when the field holds a number by the leading-digits rule (blanks, an
// optional sign, then a digit).
bool holdsNumber(const std::string& field) {
    size_t i = 0;
    while (i < field.size() && (field[i] == ' ' || field[i] == '\t')) ++i;
    if (i < field.size() && (field[i] == '+' || field[i] == '-')) ++i;
    // The bound is tested again because blanks and a sign may use up the field: " -" holds no
    // number, while " -7x" does.
    return i < field.size() && std::isdigit(static_cast<unsigned char>(field[i]));
}

// The field without the blanks and the "\r" the leading-digits rule lets stand around it.
std::string trimmed(const std::string& field) {
    const size_t from = field.find_first_not_of(" \t\r");
    // From a field of two blanks, "3" and a carriage return this keeps "3", so a file with CRLF
    // line ends gets no loss for the last field of each line.
    return from == std::string::npos ? "" : field.substr(from, field.find_last_not_of(" \t\r") - from + 1);
}

// True when the line holds five fields that are all numbers: a ball.
bool describesBall(const std::string& line) {
    engine::ValueVector fields = Utility::split(line, ",");
    if (fields.size() < 5) return false;
    for (int f = 0; f < 5; ++f)
        if (!holdsNumber(fields[f].asString())) return false;
    return true;
}

}  // namespace

// A text without a line break is all header: the search then gives npos and substr takes
// everything.
std::string levelHeaderOf(const std::string& text) { return text.substr(0, text.find_first_of("\r\n")); }

StageReading readLevelText(const std::string& text) {
    StageReading reading;
    engine::ValueVector lines = Utility::split(text, "\n");
    // Just one empty piece is removed, so a blank line before the end of the file still counts as
    // a line and is listed as a problem.
    if (!lines.empty() && lines.back().asString().empty()) lines.pop_back();
    if (!lines.empty() && describesBall(lines[0].asString()))
        reading.losses.push_back({1, "the first line describes a ball, but it is the header, which the game skips"});
    for (size_t i = 1; i < lines.size(); ++i) {
        int lineNumber = static_cast<int>(i) + 1;
        engine::ValueVector fields = Utility::split(lines[i].asString(), ",");
        if (fields.size() < 5) {
            reading.problems.push_back(
                {lineNumber, "fewer than five fields (" + std::to_string(fields.size()) + "), line skipped"});
            continue;
        }
        // A 9 × 9 grid holds no more balls: the whole file is refused, as a
        // stage document of as many balls is.
        if (reading.balls.size() == static_cast<size_t>(kMaxStageBalls)) {
            // The test comes before the ball is added, so 81 balls pass and the next line with
            // five fields ends the reading. Skipped short lines do not count towards the limit.
            // Problems and losses already found stay listed.
            reading.problems.push_back({lineNumber, "more than " + std::to_string(kMaxStageBalls) +
                                                        " balls (a 9 x 9 grid holds no more): the file is refused"});
            reading.balls.clear();
            reading.ballLines.clear();
            return reading;
        }
        int values[5];
        // Keeps the first loose field of the line only. The loss is added after the loop because
        // ballName needs all five values.
        std::string loose;
        for (int f = 0; f < 5; ++f) {
            std::string field = fields[f].asString();
            if (!holdsNumber(field))
                reading.problems.push_back({lineNumber, std::string("field \"") + kFieldNames[f] +
                                                            "\" holds no number: \"" +
                                                            engine::escapeControlBytes(field) + "\""});
            else if (loose.empty() && !isPlainInteger(trimmed(field)))
                loose = std::string("field \"") + kFieldNames[f] + "\" is \"" + engine::escapeControlBytes(field) +
                        "\", not a whole decimal number";
            // A field without a number still gives a value, so its ball stays in the list although
            // the problem makes ok() false.
            values[f] = fields[f].asInt();
        }
        const BallDescription ball{values[0], values[1], values[2], values[3], values[4]};
        if (!loose.empty()) reading.losses.push_back({lineNumber, ballName(ball) + ": " + loose});
        if (fields.size() > 5)
            reading.losses.push_back({lineNumber, ballName(ball) + ": more than five fields (" +
                                                      std::to_string(fields.size()) + "); the game reads five"});
        reading.balls.push_back(ball);
        reading.ballLines.push_back(lineNumber);
    }
    return reading;
}

std::string formatLevelText(const std::vector<BallDescription>& balls, const std::string& header,
                            const std::string& lineEnd) {
    // The size is written even when it is the default 5, because readLevelText skips a line with
    // fewer than five fields: the ball {1, 2, 0, -1, 5} becomes "1,2,0,-1,5".
    std::string out = header + lineEnd;
    for (const BallDescription& b : balls)
        out += std::to_string(b.px) + "," + std::to_string(b.py) + "," + std::to_string(b.mx) + "," +
               std::to_string(b.my) + "," + std::to_string(b.size) + lineEnd;
    return out;
}
