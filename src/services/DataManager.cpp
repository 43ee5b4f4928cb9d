#include "services/DataManager.h"

#include <climits>
#include <filesystem>
#include <mutex>
#include <optional>
#include <unordered_set>
#include <vector>

#include "engine/base/Log.h"
#include "engine/io/FileUtils.h"
#include "engine/io/PropertyList.h"
#include "engine/io/UserDefaults.h"
#include "services/Trace.h"
#include "text/Utility.h"

using engine::UserDefaults;
using engine::Value;
using engine::ValueMap;
using engine::ValueVector;

namespace {

const char* const kSaveFileName = "saveData.db";
// How many copies of unreadable save files are kept ("saveData.db.bad",
// "saveData.db.bad.1", ...); past it the oldest goes.
const int kKeptBadCopies = 10;

// Set when the last read met a save file that does not parse, or one with
// elements it had to leave out; the next write keeps a copy of it before
// replacing it.
thread_local bool tUnreadableFileSeen = false;

/// The name of the `index`th kept copy of `path`: ".bad", ".bad.1", ...
std::string badCopyName(const std::string& path, int index) {
    return path + ".bad" + (index == 0 ? "" : "." + std::to_string(index));
}

/// Where the next copy of the unreadable save file `path` goes: the first free
/// name; when all are taken, the oldest (".bad") is dropped and the others
/// move down one name, so the names stay in the order the copies were made.
std::string nextBadCopyPath(const std::string& path) {
    namespace fs = std::filesystem;
    std::error_code ec;
    for (int index = 0; index < kKeptBadCopies; ++index) {
        const std::string name = badCopyName(path, index);
        if (!fs::exists(fs::symlink_status(name, ec))) return name;
    }
    fs::remove_all(badCopyName(path, 0), ec);
    for (int index = 1; index < kKeptBadCopies; ++index)
        fs::rename(badCopyName(path, index), badCopyName(path, index - 1), ec);
    return badCopyName(path, kKeptBadCopies - 1);
}

std::string fileName(const std::string& path) { return std::filesystem::path(path).filename().string(); }

// How each scalar type is kept in the stored settings and read from the file.
template <class T>
struct Scalar;
template <>
struct Scalar<bool> {
    static bool get(UserDefaults& d, const std::string& key, bool fallback) { return d.getBool(key, fallback); }
    static void set(UserDefaults& d, const std::string& key, bool value) { d.setBool(key, value); }
    static bool from(const Value& value) { return value.asBool(); }
};
template <>
struct Scalar<int> {
    static int get(UserDefaults& d, const std::string& key, int fallback) { return d.getInt(key, fallback); }
    static void set(UserDefaults& d, const std::string& key, int value) { d.setInt(key, value); }
    static int from(const Value& value) { return value.asInt(); }
};

template <>
struct Scalar<long long> {
    static long long get(UserDefaults& d, const std::string& key, long long fallback) {
        return d.getInt64(key, fallback);
    }
    static void set(UserDefaults& d, const std::string& key, long long value) { d.setInt64(key, value); }
    static long long from(const Value& value) { return value.asInteger(); }
};

/// The stage number of one hand-over piece: its leading decimal digits (after
/// blanks), 0 when it has none ("abc", "-3": a sign is no digit). Digits beyond
/// the int range name no stage: nothing (not a number cut down to the range).
std::optional<int> handOverStage(const std::string& piece) {
    size_t pos = piece.find_first_not_of(" \t\n\r\f\v");
    long long stage = 0;
    for (; pos < piece.size() && piece[pos] >= '0' && piece[pos] <= '9'; ++pos) {
        stage = stage * 10 + (piece[pos] - '0');
        if (stage > INT_MAX) return std::nullopt;
    }
    return static_cast<int>(stage);
}

}  // namespace

DataManager* DataManager::getInstance() {
    thread_local DataManager manager;
    return &manager;
}

std::string DataManager::saveFilePath() {
    return engine::FileUtils::instance().writablePath() + kSaveFileName;
}

ValueMap DataManager::setDefaultValue() {
    ValueMap fresh{{"dataStage", ValueVector{}}, {"dataHistory", ValueVector{}}};
    engine::writeValueMapFile(fresh, saveFilePath());
    return fresh;
}

ValueMap DataManager::getDirectory() {
    const std::string path = saveFilePath();
    // An element that does not read (an edited "<integer>40.0</integer>") costs
    // that element only: the rest of the file is kept.
    engine::PlistReadResult read = engine::readPropertyListFile(path, engine::PlistReading::SkipBadElements);
    if (read.ok() && read.value.type() == Value::Type::Map) {
        if (!read.skipped.empty() && !tUnreadableFileSeen) {
            for (const std::string& skipped : read.skipped)
                engine::logLine("%s: %s; skipped it", kSaveFileName, skipped.c_str());
        }
        if (!read.skipped.empty()) tUnreadableFileSeen = true;
        return read.value.asMap();
    }

    std::error_code ec;
    if (!std::filesystem::exists(path, ec)) return setDefaultValue();
    if (!tUnreadableFileSeen) {
        engine::logLine("%s cannot be read (%s); reading it as empty", kSaveFileName,
                        read.ok() ? "not a dictionary" : read.error.c_str());
    }
    tUnreadableFileSeen = true;
    return {};
}

void DataManager::keepUnreadableFile() {
    tUnreadableFileSeen = false;
    const std::string path = saveFilePath();
    std::vector<uint8_t> bytes;
    if (!engine::FileUtils::instance().readBytes(path, bytes)) {
        // A file we may not even read (its permissions, or not a regular file) is moved
        // aside whole, so the new save does not replace the player's old one.
        const std::string kept = nextBadCopyPath(path);
        std::error_code ec;
        std::filesystem::rename(path, kept, ec);
        if (!ec) {
            engine::logLine("%s could not be read; kept it as %s before writing a new one", kSaveFileName,
                            fileName(kept).c_str());
        }
        return;
    }
    // Only a file that still does not read whole is kept: one repaired meanwhile is not.
    engine::PlistReadResult read = engine::readPropertyListFile(path);
    if (read.ok() && read.value.type() == Value::Type::Map) return;
    const std::string kept = nextBadCopyPath(path);
    if (engine::FileUtils::writeFileAtomic(kept, std::string(bytes.begin(), bytes.end()))) {
        engine::logLine("%s could not be read; kept it as %s before writing a new one", kSaveFileName,
                        fileName(kept).c_str());
    }
}

namespace {

struct WriteFailureHandler {
    std::mutex mutex;
    std::function<void()> handler;
};

WriteFailureHandler& writeFailureHandler() {
    static WriteFailureHandler slot;
    return slot;
}

}  // namespace

void DataManager::setWriteFailureHandler(std::function<void()> handler) {
    // Storage that fails after a write returned (a web page's, full) is a
    // failed save write too.
    engine::FileUtils::setStorageFailureHandler(handler);
    WriteFailureHandler& slot = writeFailureHandler();
    std::lock_guard<std::mutex> lock(slot.mutex);
    slot.handler = std::move(handler);
}

void DataManager::flush(const ValueMap& dictionary) {
    if (tUnreadableFileSeen) keepUnreadableFile();
    const bool written = engine::writeValueMapFile(dictionary, saveFilePath());
    if (UserDefaults::instance().flush() && written) return;
    std::function<void()> handler;
    {
        WriteFailureHandler& slot = writeFailureHandler();
        std::lock_guard<std::mutex> lock(slot.mutex);
        handler = slot.handler;
    }
    if (handler) handler();
}

template <class T>
T DataManager::readScalar(const std::string& key, T defaultValue) {
    T stored = Scalar<T>::get(UserDefaults::instance(), key, defaultValue);
    if (stored != defaultValue) return stored;
    ValueMap dictionary = getDirectory();
    auto it = dictionary.find(key);
    return it != dictionary.end() ? Scalar<T>::from(it->second) : defaultValue;
}

template <class T>
void DataManager::writeScalar(const std::string& key, T value) {
    UserDefaults& defaults = UserDefaults::instance();
    ValueMap dictionary = getDirectory();
    dictionary[key] = Value(value);
    Scalar<T>::set(defaults, key, value);
    flush(dictionary);
    Scalar<T>::set(defaults, key, value);
    defaults.flush();
}

bool DataManager::getBoolData(const std::string& key, bool defaultValue) { return readScalar(key, defaultValue); }

int DataManager::getIntData(const std::string& key, int defaultValue) { return readScalar(key, defaultValue); }

long long DataManager::getInt64Data(const std::string& key, long long defaultValue) {
    return readScalar(key, defaultValue);
}

void DataManager::setBoolData(const std::string& key, bool value) { writeScalar(key, value); }

void DataManager::setIntData(const std::string& key, int value) {
    const bool tracePoints = key == "point" && trace::enabled();
    const int before = tracePoints ? getIntData(key, 100) : 0;
    writeScalar(key, value);

    if (tracePoints && before != value) {
        Json::Value event;
        event["event"] = "points";
        event["value"] = value;
        trace::emit(event);
    }
}

void DataManager::setInt64Data(const std::string& key, long long value) { writeScalar(key, value); }

void DataManager::setStageData(int stage) { addClearedStages({stage}); }

void DataManager::addClearedStages(const std::vector<int>& numbers) {
    ValueMap dictionary = getDirectory();
    ValueVector stages = dictionary["dataStage"].asVector();
    std::unordered_set<int> known;
    for (const Value& cleared : stages) known.insert(cleared.asInt());
    bool added = false;
    for (int stage : numbers) {
        if (!known.insert(stage).second) continue;
        stages.emplace_back(stage);
        added = true;
    }
    if (!added) return;
    dictionary["dataStage"] = Value(std::move(stages));
    flush(dictionary);
}

ValueVector DataManager::getStageData() {
    ValueMap dictionary = getDirectory();
    auto it = dictionary.find("dataStage");
    return it != dictionary.end() ? it->second.asVector() : ValueVector{};
}

void DataManager::sendData(const std::string& text) {
    std::vector<int> stages;
    for (const Value& piece : Utility::split(text, "+")) {
        if (std::optional<int> stage = handOverStage(piece.asString())) {
            stages.push_back(*stage);
        } else {
            engine::logLine("hand-over: \"%.40s\" names no stage; not recorded", piece.asString().c_str());
        }
    }
    // One file cycle for the whole text: a cycle per piece made a link of a
    // few thousand stages rewrite the growing file thousands of times.
    addClearedStages(stages);
}
