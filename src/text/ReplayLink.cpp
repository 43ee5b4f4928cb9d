/*
 * Writes an attempt as hand-over text and reads it back. Writing joins the fields with "_" and
 * checks no ranges; reading splits at the same character and tests every field, so the caller gets
 * a complete replay or nothing. Both sides rely on the same field order and separators, so a
 * change to one needs the same change in the other.
 */
#include "text/ReplayLink.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>

#include "text/HandOver.h"
#include "text/StageId.h"
#include "text/TextHash.h"

namespace {

// HandOver.cpp recognises replay texts by its own copy of this prefix; the two must stay equal.
const char* const kReplayPath = "replay/";
/// The fields of a link: five, and a sixth when the attempt was paused.
constexpr size_t kFields = 5, kFieldsWithPauses = 6;

/// A whole decimal number of at most 9 digits, nothing else; nothing otherwise.
std::optional<uint64_t> wholeNumber(const std::string& text) {
    // Nine digits make at most 999999999, so the sum cannot overflow and the result also fits an
    // int. Leading zeros are accepted.
    if (text.empty() || text.size() > 9) return std::nullopt;
    uint64_t n = 0;
    for (char c : text) {
        if (c < '0' || c > '9') return std::nullopt;
        n = n * 10 + uint64_t(c - '0');
    }
    return n;
}

/// A float written as shortestFloatText writes one: digits, an optional
/// sign, one optional point; nothing else (no exponent, no blanks).
std::optional<float> plainFloat(const std::string& text) {
    if (text.empty() || text.size() > 16) return std::nullopt;
    bool point = false, digit = false;
    for (size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        if (c >= '0' && c <= '9') digit = true;
        else if (c == '.' && !point) point = true;
        else if (!(c == '-' && i == 0)) return std::nullopt;
    }
    // "-", "." and "-." get through the loop but hold no number.
    if (!digit) return std::nullopt;
    const float x = std::strtof(text.c_str(), nullptr);
    if (!std::isfinite(x) || std::fabs(x) > kMaxReplayX) return std::nullopt;
    return x;
}

/// The pauses of a link's sixth field: "30-70.100-120", each pause's frames
/// in order and each after the one before.
std::optional<std::vector<std::pair<uint64_t, uint64_t>>> pausesOf(const std::string& text) {
    std::vector<std::pair<uint64_t, uint64_t>> pauses;
    size_t start = 0;
    // The test includes the end of the text so that an empty last piece is still read: "30-70."
    // leaves start at 6, equal to the size, and the empty pause is refused for having no dash. An
    // empty text fails the same way.
    while (start <= text.size()) {
        size_t end = text.find('.', start);
        if (end == std::string::npos) end = text.size();
        const std::string pause = text.substr(start, end - start);
        const size_t dash = pause.find('-');
        if (dash == std::string::npos || pauses.size() == kMaxReplayPauses) return std::nullopt;
        const std::optional<uint64_t> from = wholeNumber(pause.substr(0, dash)), to = wholeNumber(pause.substr(dash + 1));
        // A pause may start on the frame where the one before ended: "30-70.70-90" passes,
        // "30-70.60-90" does not.
        if (!from || !to || *from > *to || (!pauses.empty() && *from < pauses.back().second)) return std::nullopt;
        pauses.emplace_back(*from, *to);
        start = end + 1;
    }
    return pauses;
}

}  // namespace

std::string shortestFloatText(float x) {
    char text[32];
    // Nine significant digits are enough to bring any finite float back exactly, so the loop tries
    // fewer first and stops at the first match.
    for (int digits = 1; digits <= 9; ++digits) {
        std::snprintf(text, sizeof text, "%.*g", digits, double(x));
        if (std::strtof(text, nullptr) == x) break;
    }
    std::string written = text;
    // "%g" may write an exponent ("1e+03"); the link takes plain decimals only.
    if (written.find('e') != std::string::npos) {
        // For 320 two digits suffice, but they are written "3.2e+02"; this turns them into
        // "320.000000000", and the trimming below leaves "320".
        std::snprintf(text, sizeof text, "%.9f", double(x));
        written = text;
        while (written.back() == '0') written.pop_back();
        // The zeros stop at the point, so a whole number keeps its own zeros: "1000." becomes
        // "1000".
        if (written.back() == '.') written.pop_back();
    }
    return written;
}

std::string replayHandOverText(const ReplayLink& replay) {
    // A player's stage id takes precedence over the stage number when both are set.
    const std::string stage = replay.playerStage.empty() ? std::to_string(replay.stage) : replay.playerStage;
    std::string text = kReplayPath + stage + "_" + std::to_string(replay.sizeTag) + "_" + shortestFloatText(replay.x) +
                       "_" + std::to_string(replay.liftFrame) + "_" + replay.shortHash;
    // The first pause opens the sixth field with "_". Without pauses nothing is added and the text
    // keeps five fields.
    for (size_t i = 0; i < replay.pauses.size(); ++i)
        text += (i == 0 ? "_" : ".") + std::to_string(replay.pauses[i].first) + "-" + std::to_string(replay.pauses[i].second);
    return text;
}

std::string replayLinkText(const ReplayLink& replay) { return "pomu-plus://" + replayHandOverText(replay); }

std::optional<ReplayLink> readReplayHandOver(const std::string& text) {
    if (text.compare(0, std::char_traits<char>::length(kReplayPath), kReplayPath) != 0) return std::nullopt;
    std::string fields[kFieldsWithPauses];
    size_t count = 0, start = std::char_traits<char>::length(kReplayPath);
    // The end of the text counts as a separator, so the last field is stored too.
    for (size_t at = start; at <= text.size(); ++at) {
        if (at != text.size() && text[at] != '_') continue;
        // Refuses a seventh field before it is written past the array.
        if (count == kFieldsWithPauses) return std::nullopt;
        fields[count++] = text.substr(start, at - start);
        start = at + 1;
    }
    if (count != kFields && count != kFieldsWithPauses) return std::nullopt;

    ReplayLink replay;
    // An id has 8 characters; a stage number has at most 7 digits.
    if (fields[0].size() == kStageIdLength) {
        std::optional<std::string> id = readStageId(fields[0]);
        if (!id) return std::nullopt;
        // Keeps the written form of the id, so a link typed in lower case gives the same replay as
        // one in upper case.
        replay.playerStage = *id;
    } else {
        std::optional<uint64_t> stage = wholeNumber(fields[0]);
        if (!stage || *stage < 1 || *stage > uint64_t(kHighestStageNumber)) return std::nullopt;
        replay.stage = int(*stage);
    }
    const std::optional<uint64_t> size = wholeNumber(fields[1]);
    const std::optional<float> x = plainFloat(fields[2]);
    const std::optional<uint64_t> lift = wholeNumber(fields[3]);
    // The empty results are ruled out here, before the values are taken out below. An upper-case
    // hash is refused.
    if (!size || *size > 2 || !x || !lift || *lift > kMaxReplayLiftFrame || !isLowerHex(fields[4], kShortHashDigits))
        return std::nullopt;
    replay.sizeTag = int(*size);
    replay.x = *x;
    replay.liftFrame = *lift;
    replay.shortHash = fields[4];
    // A text ending in "_" after the hash has an empty sixth field and is refused, not read as a
    // replay without pauses.
    if (count == kFieldsWithPauses) {
        std::optional<std::vector<std::pair<uint64_t, uint64_t>>> pauses = pausesOf(fields[5]);
        if (!pauses) return std::nullopt;
        replay.pauses = std::move(*pauses);
    }
    return replay;
}
