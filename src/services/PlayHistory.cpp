/*
 * Keeps the player's past attempts in one JSON file, whose "attempts" array runs from the oldest
 * record to the newest. Recording reads the whole file, appends the new entry, drops the oldest
 * beyond kPlayHistoryLimit and replaces the file in one atomic write; listing is the same read
 * alone. HistoryEntry::isValid guards both directions: it turns away a bad entry before writing
 * and skips one found while reading. An entry also converts to a Drop, and to and from a
 * ReplayLink.
 */
#include "services/PlayHistory.h"

#include <json/json.h>

#include <cmath>
#include <filesystem>
#include <memory>

#include "engine/base/Log.h"
#include "engine/io/FileUtils.h"
#include "text/HandOver.h"
#include "text/StageId.h"
#include "text/TextHash.h"

namespace {

/// The longest attempt an entry may name: an hour of frames.
constexpr uint64_t kMaxEndFrame = 60 * 60 * 60;
/// The seconds of a lift that never comes: later than any attempt's end.
constexpr double kNoLift = 1e9;

// None is left out, so a file that says "none" is refused instead of giving an entry without an
// end.
constexpr AttemptEnd kEnds[] = {AttemptEnd::Cleared, AttemptEnd::Top, AttemptEnd::Countdown, AttemptEnd::Missed};

std::optional<AttemptEnd> endNamed(const std::string& name) {
    for (AttemptEnd end : kEnds)
        if (name == attemptEndName(end)) return end;
    return std::nullopt;
}

// A numbered stage and a player's stage share the member "stage": its JSON kind, number or string,
// tells fromJson which one it is. "pauses" comes into being with the first append, so an attempt
// without pauses has no such member.
Json::Value toJson(const HistoryEntry& entry) {
    Json::Value json(Json::objectValue);
    if (entry.playerStage.empty()) json["stage"] = entry.stage;
    else json["stage"] = entry.playerStage;
    json["hash"] = entry.stageHash;
    json["size"] = entry.sizeTag;
    if (entry.x) {
        json["x"] = double(*entry.x);
        json["at"] = entry.at;
    }
    json["end"] = attemptEndName(entry.end);
    json["frame"] = Json::UInt64(entry.endFrame);
    json["when"] = Json::Int64(entry.when);
    for (const AttemptPause& pause : entry.pauses) {
        Json::Value frames(Json::arrayValue);
        frames.append(Json::UInt64(pause.from));
        frames.append(Json::UInt64(pause.to));
        json["pauses"].append(frames);
    }
    return json;
}

/// The entry `json` holds, or nothing when it is not one within its ranges.
std::optional<HistoryEntry> fromJson(const Json::Value& json) {
    if (!json.isObject()) return std::nullopt;
    HistoryEntry entry;
    const Json::Value& stage = json["stage"];
    if (stage.isString()) entry.playerStage = stage.asString();
    else if (stage.isInt()) entry.stage = stage.asInt();
    else return std::nullopt;
    const Json::Value &hash = json["hash"], &size = json["size"], &x = json["x"], &at = json["at"],
                      &end = json["end"], &frame = json["frame"], &when = json["when"];
    if (!hash.isString() || !size.isInt() || !end.isString() || !frame.isUInt64() || !when.isInt64())
        return std::nullopt;
    // x and "at" come together or not at all; an entry with just one of them is refused. isDouble
    // accepts whole numbers too.
    if (x.isNull() != at.isNull() || (!x.isNull() && (!x.isDouble() || !at.isDouble()))) return std::nullopt;
    entry.stageHash = hash.asString();
    entry.sizeTag = size.asInt();
    if (!x.isNull()) {
        const double fieldX = x.asDouble();
        // Checked while still a double, because converting a value outside float's range is
        // undefined.
        if (!std::isfinite(fieldX) || std::fabs(fieldX) > kMaxReplayX) return std::nullopt;
        entry.x = float(fieldX);
        entry.at = at.asDouble();
    }
    const std::optional<AttemptEnd> ended = endNamed(end.asString());
    if (!ended) return std::nullopt;
    entry.end = *ended;
    entry.endFrame = frame.asUInt64();
    entry.when = when.asInt64();
    const Json::Value& pauses = json["pauses"];
    // A missing member reads as null and gives the loop below nothing to do. The size is checked
    // first, so an overlong list is refused before any of it is copied.
    if (!pauses.isNull() && (!pauses.isArray() || pauses.size() > kMaxReplayPauses)) return std::nullopt;
    for (const Json::Value& pause : pauses) {
        if (!pause.isArray() || pause.size() != 2 || !pause[0].isUInt64() || !pause[1].isUInt64()) return std::nullopt;
        entry.pauses.push_back({pause[0].asUInt64(), pause[1].asUInt64()});
    }
    // The checks above cover each member's kind; this one covers the ranges and how the fields fit
    // together, such as pauses that lie within the attempt.
    if (!entry.isValid()) return std::nullopt;
    return entry;
}

std::string compact(const Json::Value& value) {
    Json::StreamWriterBuilder writer;
    writer["indentation"] = "";
    return Json::writeString(writer, value);
}

/// Moves a history file that cannot be read out of the way, so the next
/// write does not replace what it held.
void keepDamagedFile(const std::string& path, const std::string& why) {
    const std::string kept = engine::FileUtils::nextKeptCopyPath(path);
    std::error_code ec;
    std::filesystem::rename(path, kept, ec);
    const std::string keptName = std::filesystem::path(kept).filename().string();
    if (ec) {
        engine::logLine("%s cannot be read (%s) nor moved aside: %s", PlayHistory::kFileName, why.c_str(),
                        ec.message().c_str());
    } else {
        engine::logLine("%s cannot be read (%s); kept it as %s, the history starts empty", PlayHistory::kFileName,
                        why.c_str(), keptName.c_str());
    }
}

/// The entries of the file at `path`; a file that is there but cannot be read
/// as a history is moved aside.
std::vector<HistoryEntry> readHistory(const std::string& path) {
    std::string text;
    const engine::FileRead read = engine::FileUtils::readFile(path, PlayHistory::kMaxFileBytes, text);
    // No file yet is the normal state before the first record, so nothing is logged or moved.
    if (read.status == engine::FileRead::Status::Missing) return {};
    if (!read.ok()) {
        keepDamagedFile(path, read.error);
        return {};
    }
    Json::Value root;
    Json::CharReaderBuilder builder;
    builder["collectComments"] = false;
    std::unique_ptr<Json::CharReader> reader(builder.newCharReader());
    std::string errors;
    // The order matters: the member is looked up only once the root is known to be an object,
    // since the lookup throws on other kinds.
    if (!reader->parse(text.data(), text.data() + text.size(), &root, &errors) || !root.isObject() ||
        !root["attempts"].isArray()) {
        keepDamagedFile(path, "not a play history");
        return {};
    }
    const Json::Value& attempts = root["attempts"];
    std::vector<HistoryEntry> entries;
    int skipped = 0;
    // Starts late enough to keep the newest entries: with three more than the limit, reading
    // begins at index 3.
    const Json::ArrayIndex first = attempts.size() > kPlayHistoryLimit ? attempts.size() - kPlayHistoryLimit : 0;
    for (Json::ArrayIndex i = first; i < attempts.size(); ++i) {
        // One bad entry does not cost the rest. PlayHistory::record writes back only what is
        // returned here, so a skipped entry leaves the file with the next record.
        if (std::optional<HistoryEntry> entry = fromJson(attempts[i])) entries.push_back(std::move(*entry));
        else ++skipped;
    }
    if (skipped > 0) engine::logLine("%s: skipped %d attempts that cannot be played again", PlayHistory::kFileName, skipped);
    return entries;
}

}  // namespace

const char* attemptEndName(AttemptEnd end) {
    switch (end) {
        case AttemptEnd::Cleared: return "cleared";
        case AttemptEnd::Top: return "top";
        case AttemptEnd::Countdown: return "countdown";
        case AttemptEnd::Missed: return "missed";
        case AttemptEnd::None: break;
    }
    return "none";
}

// An entry names exactly one kind of stage: a number from 1 up with no player's stage, or stage 0
// with an id that readStageId gives back unchanged, so an id in another spelling fails.
bool HistoryEntry::isValid() const {
    const bool numbered = playerStage.empty() && stage >= 1 && stage <= kHighestStageNumber;
    const bool players = stage == 0 && readStageId(playerStage) == playerStage;
    const bool dropOk = !x || (std::isfinite(*x) && std::fabs(*x) <= kMaxReplayX && std::isfinite(at) && at >= 0 &&
                               liftFrameOf(at) <= kMaxReplayLiftFrame);
    bool pausesOk = pauses.size() <= kMaxReplayPauses;
    // Pauses must be in order and may touch but not overlap. With endFrame 500, 100-200 followed
    // by 200-250 passes, while 100-200 followed by 150-250 fails because 150 is less than 200.
    for (size_t i = 0; i < pauses.size(); ++i)
        pausesOk = pausesOk && pauses[i].from <= pauses[i].to && pauses[i].to <= endFrame &&
                   (i == 0 || pauses[i].from >= pauses[i - 1].to);
    return (numbered || players) && pausesOk && isLowerHex(stageHash, 16) && sizeTag >= 0 && sizeTag <= 2 && dropOk &&
           end != AttemptEnd::None && endFrame <= kMaxEndFrame && when >= 0;
}

// Without x the drop still needs a position, so it gets 320 with a lift time of 1e9 seconds, which
// no attempt lasts long enough to reach.
Drop HistoryEntry::drop() const { return Drop{sizeTag, x.value_or(320), x ? at : kNoLift}; }

// A missing drop becomes x 0 and lift frame 0, which ofReplay turns back into an entry without x.
// The link carries only the first digits of the stage's hash.
ReplayLink HistoryEntry::replay() const {
    ReplayLink replay{stage, playerStage, sizeTag, x.value_or(0), x ? liftFrameOf(at) : 0,
                      stageHash.substr(0, kShortHashDigits), {}};
    for (const AttemptPause& pause : pauses) replay.pauses.emplace_back(pause.from, pause.to);
    return replay;
}

// Fills in only what a link holds: the hash is the short one, and end, endFrame and when keep
// their defaults.
HistoryEntry HistoryEntry::ofReplay(const ReplayLink& replay) {
    HistoryEntry entry;
    entry.stage = replay.stage;
    entry.playerStage = replay.playerStage;
    entry.stageHash = replay.shortHash;
    entry.sizeTag = replay.sizeTag;
    if (replay.liftFrame > 0) {
        entry.x = replay.x;
        // The link counts frames and the entry seconds, so the lift frame is divided by the frame
        // rate, as a double to keep the fraction.
        entry.at = double(replay.liftFrame) / Attempt::kFramesPerSecond;
    }
    for (const auto& [from, to] : replay.pauses) entry.pauses.push_back({from, to});
    return entry;
}

std::string HistoryEntry::stageName() const { return playerStage.empty() ? std::to_string(stage) : playerStage; }

std::string PlayHistory::filePath() { return engine::FileUtils::instance().writablePath() + kFileName; }

std::vector<HistoryEntry> PlayHistory::entries() { return readHistory(filePath()); }

bool PlayHistory::record(const HistoryEntry& entry) {
    // Refused before the file is touched, since fromJson would skip such an entry on the next
    // read.
    if (!entry.isValid()) {
        engine::logLine("%s: an attempt out of its ranges is not kept (stage %s)", kFileName,
                        engine::logExcerpt(entry.stageName(), 40).c_str());
        return false;
    }
    const std::string path = filePath();
    // A damaged file is moved aside during this read, and the new entry then starts a fresh
    // history.
    std::vector<HistoryEntry> kept = readHistory(path);
    kept.push_back(entry);
    // The limit is applied after the new entry is added, so a full history loses its oldest
    // attempt and never the one being recorded.
    const size_t first = kept.size() > kPlayHistoryLimit ? kept.size() - kPlayHistoryLimit : 0;
    Json::Value attempts(Json::arrayValue);
    for (size_t i = first; i < kept.size(); ++i) attempts.append(toJson(kept[i]));
    Json::Value root(Json::objectValue);
    root["attempts"] = std::move(attempts);
    const std::string text = compact(root);
    if (text.size() > kMaxFileBytes) {  // what the reader would refuse is never written
        engine::logLine("%s would be %zu bytes, more than the %zu it may hold; not written", kFileName, text.size(),
                        kMaxFileBytes);
        return false;
    }
    return engine::FileUtils::writeFileAtomic(path, text);
}
