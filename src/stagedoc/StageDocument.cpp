/*
 * Reads a JSON stage document into balls and writes balls back in one fixed form. Reading goes
 * from the outside in: syntax, root object, "balls" array, then each entry. A fault in the outer
 * layers ends the reading with no balls, while a faulty entry is left out and the next one is
 * still read. Departures that do not stop a ball are listed as losses or format faults. Writing
 * sorts the balls first, so the order of balls on different grid cells does not affect the text.
 */
#include "stagedoc/StageDocument.h"

#include <json/json.h>

#include <algorithm>
#include <climits>
#include <cmath>
#include <exception>
#include <optional>
#include <utility>

#include "engine/base/Value.h"
#include "stagedoc/StageRanges.h"

namespace {

/// The members of a ball entry.
constexpr const char* kBallMembers[] = {"px", "py", "mx", "my", "size"};

// The 1-based line of a byte offset into `text`.
int lineAt(const std::string& text, ptrdiff_t offset) {
    offset = std::clamp<ptrdiff_t>(offset, 0, static_cast<ptrdiff_t>(text.size()));
    return 1 + static_cast<int>(std::count(text.begin(), text.begin() + offset, '\n'));
}

// One member of a ball entry as an integer, or a fault message. Strings convert
// by their leading decimal digits (a string that is not a plain integer is
// noted in `loose`); numbers must be whole.
std::optional<int> readMember(const Json::Value& entry, const char* name, int fallback, std::string& fault,
                              std::string& loose) {
    if (!entry.isMember(name)) return fallback;
    const Json::Value& v = entry[name];
    if (v.isString()) {
        // Only the first loose member is noted, but each string is still converted: "3x" gives 3
        // and a note.
        if (loose.empty() && !isPlainInteger(v.asString()))
            loose = std::string("\"").append(name) + "\" is \"" + v.asString() + "\", not a whole decimal number";
        return engine::parseLeadingInt(v.asString());
    }
    if (v.isNumeric()) {
        double d = v.asDouble();
        // A number such as 2.0 passes and 2.5 is a fault.
        if (d != std::floor(d)) {
            fault = std::string("\"").append(name) + "\" is not a whole number";
            return std::nullopt;
        }
        // Converting a double outside the range of int is undefined, so 3e10 becomes INT_MAX
        // first; the caller's range check then judges the value.
        return static_cast<int>(std::clamp(d, double(INT_MIN), double(INT_MAX)));
    }
    fault = std::string("\"").append(name) + "\" is neither a string nor a number";
    return std::nullopt;
}

}  // namespace

StageReading readStageDocument(const std::string& text) {
    StageReading reading;
    auto fail = [&](int line, std::string message) { reading.problems.push_back({line, std::move(message)}); };

    // These features accept comments and a root of any type, which is why the root is tested for
    // being an object below.
    Json::Reader reader(Json::Features::all());
    Json::Value root;
    bool parsed = false;
    try {
        parsed = reader.parse(text.data(), text.data() + text.size(), root, false);
    } catch (const std::exception& e) {  // nesting deeper than the reader allows
        fail(1, std::string("not JSON: ") + e.what());
        return reading;
    }
    if (!parsed) {
        for (const auto& e : reader.getStructuredErrors()) fail(lineAt(text, e.offset_start), "not JSON: " + e.message);
        // A failed parse must leave at least one problem, or ok() would be true for a text that is
        // not JSON.
        if (reading.problems.empty()) fail(1, "not JSON");
        return reading;
    }
    if (!root.isObject()) {
        fail(lineAt(text, root.getOffsetStart()), "the document is not a JSON object");
        return reading;
    }
    // The reader stops after the first value; whatever follows it is no part
    // of the document.
    const size_t end = std::min(static_cast<size_t>(root.getOffsetLimit()), text.size());
    const size_t after = text.find_first_not_of(" \t\r\n", end);
    if (after != std::string::npos)
        reading.losses.push_back(
            {lineAt(text, static_cast<ptrdiff_t>(after)), "text after the closing brace of the document"});
    const int rootLine = lineAt(text, root.getOffsetStart());
    // This test must come before root["balls"] is read below: on a value that is not const, that
    // access adds a missing member as null, and isMember would then be true.
    if (!root.isMember("balls")) {
        // A stage server's reply carries its document as a string in "json".
        reading.losses.push_back(
            {rootLine, root.isMember("json") && root.get("json", Json::Value()).isString()
                           ? "a stage server's reply, not a stage document: its \"json\" member holds the document"
                           : "no \"balls\" member: this is no stage document"});
    }
    for (const std::string& name : root.getMemberNames())
        if (name != "balls") reading.losses.push_back({rootLine, "unknown member \"" + name + "\""});
    const Json::Value& balls = root["balls"];
    // A missing "balls" and one that is null both end here as a stage without balls, and ok()
    // stays true.
    if (balls.isNull()) return reading;
    int ballsLine = lineAt(text, balls.getOffsetStart());
    if (!balls.isArray()) {
        fail(ballsLine, "\"balls\" is not an array");
        return reading;
    }
    // The limit counts entries, faulty ones included, before any is read, so an array of 82 gives
    // no balls even if some would have been left out.
    if (balls.size() > static_cast<unsigned>(kMaxStageBalls)) {
        fail(ballsLine, "\"balls\" holds " + std::to_string(balls.size()) + " entries, more than " +
                            std::to_string(kMaxStageBalls));
        return reading;
    }
    for (Json::ArrayIndex i = 0; i < balls.size(); ++i) {
        const Json::Value& entry = balls[i];
        int line = lineAt(text, entry.getOffsetStart());
        std::string where = "entry " + std::to_string(i + 1) + " of \"balls\": ";
        if (!entry.isObject()) {
            fail(line, where + "not an object");
            continue;
        }
        // All five members are read before the fault is tested. A later fault replaces an earlier
        // one, so an entry reports one fault at most, while the loose note keeps the first.
        std::string fault, loose;
        auto px = readMember(entry, "px", 0, fault, loose);
        auto py = readMember(entry, "py", 0, fault, loose);
        auto mx = readMember(entry, "mx", 0, fault, loose);
        auto my = readMember(entry, "my", 0, fault, loose);
        auto size = readMember(entry, "size", 5, fault, loose);
        if (!fault.empty()) {
            fail(line, where + fault);
            continue;
        }
        // The values can be dereferenced because readMember returns nullopt only when it also sets
        // the fault, and that case has been left above.
        BallDescription ball{*px, *py, *mx, *my, *size};
        where = ballName(ball) + ": ";
        if (!loose.empty()) reading.losses.push_back({line, where + loose});
        for (const std::string& name : entry.getMemberNames())
            if (std::find(std::begin(kBallMembers), std::end(kBallMembers), name) == std::end(kBallMembers))
                reading.losses.push_back({line, where + "unknown member \"" + name + "\""});
        for (const char* name : kBallMembers) {
            // The entry is const, so a missing member gives a null value here and is not added;
            // null is not numeric and passes without a format fault.
            const Json::Value& v = entry[name];
            if (v.isNumeric())
                reading.formatFaults.push_back({lineAt(text, v.getOffsetStart()),
                                                where + "\"" + name + "\" is a JSON number, not a string"});
        }
        // The range check comes last, so a ball refused for its range still has its losses and
        // format faults listed.
        if (std::string range = rangeFault(ball); !range.empty()) {
            fail(line, where + range);
            continue;
        }
        reading.balls.push_back(ball);
        reading.ballLines.push_back(line);
    }
    return reading;
}

std::vector<BallDescription> canonicalBallOrder(std::vector<BallDescription> balls) {
    // Columns go up and rows within a column go down: (1,2), (0,1), (1,5) becomes (0,1), (1,5),
    // (1,2). The sort is stable, so balls on the same cell keep their creation order.
    std::stable_sort(balls.begin(), balls.end(), [](const BallDescription& a, const BallDescription& b) {
        return a.px != b.px ? a.px < b.px : a.py > b.py;
    });
    return balls;
}

std::string canonicalStageDocument(std::vector<BallDescription> balls) {
    balls = canonicalBallOrder(std::move(balls));
    std::string out = "{\"balls\":[";
    // Values are written as strings because readStageDocument lists a JSON number as a format
    // fault.
    auto member = [&out](const char* name, int v) {
        out.append("\"").append(name).append("\":\"").append(std::to_string(v)).append("\"");
    };
    for (size_t i = 0; i < balls.size(); ++i) {
        const BallDescription& b = balls[i];
        out.append(i ? ",{" : "{");
        member("mx", b.mx);
        out.append(",");
        member("my", b.my);
        out.append(",");
        member("px", b.px);
        out.append(",");
        member("py", b.py);
        // The size is left out at 5, the value readStageDocument falls back to. The ball {1, 2, 0,
        // -1, 5} becomes {"mx":"0","my":"-1","px":"1","py":"2"}, with zeros still written.
        if (b.size != 5) {
            out.append(",");
            member("size", b.size);
        }
        out.append("}");
    }
    return out + "]}";
}

std::string canonicalStageText(const std::vector<BallDescription>& balls) {
    // The final line break is harmless on reading, since blanks after the closing brace are not
    // counted as extra text.
    return canonicalStageDocument(balls) + "\n";
}
