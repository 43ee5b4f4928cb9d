#include "services/DataManager.h"

#include <filesystem>
#include <sys/stat.h>

#include <mutex>
#include <optional>
#include <unordered_set>
#include <vector>

#include "engine/base/Clock.h"
#include "engine/base/Log.h"
#include "engine/io/FileUtils.h"
#include "engine/io/PropertyList.h"
#include "engine/io/UserDefaults.h"
#include "play/Progress.h"
#include "services/SaveKeys.h"
#include "services/Trace.h"
#include "text/HandOver.h"

using engine::UserDefaults;
using engine::Value;
using engine::ValueMap;
using engine::ValueVector;

namespace {

const char* const kSaveFileName = "saveData.db";
// The most additional stages "dataStage" records: far more than a player
// clears, and with the built-in ones a list that stays well inside what the
// save file's reader takes.
const size_t kMaxClearedAdditionalStages = 20'000;
// Set when the last read met a save file that does not parse, or one with
// elements it had to leave out; the next write keeps a copy of it before
// replacing it.
thread_local bool tUnreadableFileSeen = false;

/// What tells one version of the save file from another: a write replaces
/// the file (a new inode), and a change in place moves its size or times.
struct FileVersion {
    dev_t device = 0;
    ino_t inode = 0;
    off_t size = 0;
    long long modifiedNs = 0, changedNs = 0;
    bool operator==(const FileVersion&) const = default;
};

/// The version of the regular file at `path`; nothing for anything else.
std::optional<FileVersion> versionOf(const std::string& path) {
    struct stat st {};
    if (::stat(path.c_str(), &st) != 0 || !S_ISREG(st.st_mode)) return std::nullopt;
    const auto ns = [](const timespec& t) { return t.tv_sec * 1'000'000'000LL + t.tv_nsec; };
    return FileVersion{st.st_dev, st.st_ino, st.st_size, ns(st.st_mtim), ns(st.st_ctim)};
}

/// The dictionary of the save file as last read or written by this thread,
/// with the version of the file it came from: a read finds the file
/// unchanged by one stat, instead of parsing it again (a large save took a
/// noticeable part of a second per read).
struct SaveCache {
    std::string path;
    FileVersion version;
    ValueMap dictionary;
};
thread_local std::optional<SaveCache> tCache;
thread_local ValueMap tUncached;

/// Remembers `dictionary` as what the file at `path` holds now.
void remember(const std::string& path, ValueMap dictionary) {
    if (std::optional<FileVersion> version = versionOf(path)) {
        tCache = SaveCache{path, *version, std::move(dictionary)};
    } else {
        tCache.reset();
    }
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

/// True when the stored settings hold `value` under `key` (not merely miss it).
template <class T>
bool settingHolds(UserDefaults& defaults, const std::string& key, T value) {
    const T other = value == T{} ? T{1} : T{};  // a fallback unlike the value: a missing key gives it
    return Scalar<T>::get(defaults, key, other) == value;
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
    ValueMap fresh{{savekeys::kClearedStages, ValueVector{}}, {savekeys::kHistory, ValueVector{}}};
    engine::writeValueMapFile(fresh, saveFilePath());
    return fresh;
}

const ValueMap& DataManager::getDirectory() {
    const std::string path = saveFilePath();
    const std::optional<FileVersion> version = versionOf(path);
    if (version && tCache && tCache->path == path && tCache->version == *version) return tCache->dictionary;
    ValueMap dictionary = readDirectory(path);
    // A file that was missing has just been created by the read.
    if (const std::optional<FileVersion> now = version ? version : versionOf(path)) {
        tCache = SaveCache{path, *now, std::move(dictionary)};
        return tCache->dictionary;
    }
    tCache.reset();
    tUncached = std::move(dictionary);
    return tUncached;
}

ValueMap DataManager::readDirectory(const std::string& path) {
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
        const std::string kept = engine::FileUtils::nextKeptCopyPath(path);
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
    const std::string kept = engine::FileUtils::nextKeptCopyPath(path);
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
    const std::string path = saveFilePath();
    const bool written = engine::writeValueMapFile(dictionary, path);
    // A write that failed left the file as it was, and the cache with it.
    if (written) remember(path, dictionary);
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
    const ValueMap& dictionary = getDirectory();
    auto it = dictionary.find(key);
    return it != dictionary.end() ? Scalar<T>::from(it->second) : defaultValue;
}

template <class T>
void DataManager::writeScalar(const std::string& key, T value) {
    UserDefaults& defaults = UserDefaults::instance();
    const ValueMap& stored = getDirectory();
    // A value both stores hold already is not written again (the energy
    // timer at 100 points re-stores 100 every 30 s).
    auto it = stored.find(key);
    if (it != stored.end() && it->second == Value(value) && !tUnreadableFileSeen && settingHolds(defaults, key, value))
        return;
    ValueMap dictionary = stored;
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

long long DataManager::getInt64Data(const TimeKey& key) {
    return getInt64Data(key.name, engine::currentClock().wallSecondsWhole());
}

void DataManager::setBoolData(const std::string& key, bool value) { writeScalar(key, value); }

void DataManager::setIntData(const std::string& key, int value) {
    const bool tracePoints = key == savekeys::kPoint.name && trace::enabled();
    const int before = tracePoints ? getIntData(savekeys::kPoint) : 0;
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
    ValueVector stages = dictionary[savekeys::kClearedStages].asVector();
    std::unordered_set<int> known;
    size_t additional = 0;
    for (const Value& cleared : stages) {
        known.insert(cleared.asInt());
        additional += cleared.asInt() > progress::kBuiltinStages;
    }
    bool added = false;
    size_t dropped = 0;
    for (int stage : numbers) {
        if (known.count(stage)) continue;
        // The built-in stages always fit; additional ones up to the bound.
        if (stage > progress::kBuiltinStages && additional >= kMaxClearedAdditionalStages) {
            ++dropped;
            continue;
        }
        known.insert(stage);
        additional += stage > progress::kBuiltinStages;
        stages.emplace_back(stage);
        added = true;
    }
    if (dropped > 0) {
        engine::logLine("%s holds %zu cleared additional stages, the most it keeps; %zu more not recorded",
                        kSaveFileName, additional, dropped);
    }
    if (!added) return;
    dictionary[savekeys::kClearedStages] = Value(std::move(stages));
    flush(dictionary);
}

ValueVector DataManager::getStageData() {
    const ValueMap& dictionary = getDirectory();
    auto it = dictionary.find(savekeys::kClearedStages);
    return it != dictionary.end() ? it->second.asVector() : ValueVector{};
}

std::string DataManager::getFileText(const char* key) {
    const ValueMap& dictionary = getDirectory();
    auto it = dictionary.find(key);
    return it != dictionary.end() && it->second.type() == Value::Type::String ? it->second.asString() : "";
}

void DataManager::setFileText(const char* key, const std::string& value) {
    if (getFileText(key) == value && !tUnreadableFileSeen) return;
    ValueMap dictionary = getDirectory();
    dictionary[key] = Value(value);
    flush(dictionary);
}

std::vector<std::string> DataManager::getFileTexts(const char* key) {
    const ValueMap& dictionary = getDirectory();
    auto it = dictionary.find(key);
    std::vector<std::string> texts;
    if (it == dictionary.end()) return texts;
    for (const Value& value : it->second.asVector())
        if (value.type() == Value::Type::String) texts.push_back(value.asString());
    return texts;
}

void DataManager::addFileText(const char* key, const std::string& value) {
    ValueMap dictionary = getDirectory();
    ValueVector texts = dictionary[key].asVector();
    for (const Value& known : texts)
        if (known.type() == Value::Type::String && known.asString() == value) return;
    texts.emplace_back(value);
    dictionary[key] = Value(std::move(texts));
    flush(dictionary);
}

void DataManager::setFileTexts(const char* key, const std::vector<std::string>& texts) {
    ValueMap dictionary = getDirectory();
    if (texts.empty()) {
        if (dictionary.erase(key) == 0) return;
    } else {
        ValueVector values;
        for (const std::string& text : texts) values.emplace_back(text);
        dictionary[key] = Value(std::move(values));
    }
    flush(dictionary);
}

void DataManager::sendData(const std::string& text) {
    const HandOverReading reading = readHandOverText(text);
    if (!reading.refusal.empty()) {
        engine::logLine("hand-over refused: %s; nothing recorded", reading.refusal.c_str());
        return;
    }
    for (const std::string& piece : reading.refusedPieces)
        engine::logLine("hand-over: %s names no stage; not recorded", piece.c_str());
    // One file cycle for the whole text: a cycle per piece made a link of a
    // few thousand stages rewrite the growing file thousands of times.
    addClearedStages(reading.stages);
}
