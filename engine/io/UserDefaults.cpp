// Stored settings kept as a property-list dictionary in the writable directory.

#include "engine/io/UserDefaults.h"

#include <cstdio>
#include <filesystem>
#include <memory>

#include "engine/base/Log.h"
#include "engine/io/FileUtils.h"
#include "engine/io/PropertyList.h"

namespace engine {

namespace {

std::unique_ptr<UserDefaults>& threadDefaults() {
    // Each thread has its own slot, so threads share neither the instance nor its unsaved changes.
    // instance() and reset() both reach the slot through this function.
    thread_local std::unique_ptr<UserDefaults> defaults;
    return defaults;
}

}  // namespace

UserDefaults& UserDefaults::instance() {
    auto& defaults = threadDefaults();
    if (!defaults) defaults = std::make_unique<UserDefaults>();
    return *defaults;
}

// References obtained from instance() dangle after this. The next instance() call on the thread
// creates a new object, which reads the file again; no flush() is made here.
void UserDefaults::reset() { threadDefaults().reset(); }

std::string UserDefaults::filePath() const {
    return FileUtils::instance().writablePath() + "userDefaults.plist";
}

void UserDefaults::load() const {
    if (loaded_) return;
    // Set before the reading, so a missing or damaged file is not tried again on every access.
    // From here on the values in memory count.
    loaded_ = true;
    values_.clear();
    inSyncWith_.clear();
    std::string path = filePath();
    std::error_code ec;
    // symlink_status() does not follow links, so a link whose target is gone counts as present and
    // goes on to be moved aside.
    if (!std::filesystem::exists(std::filesystem::symlink_status(path, ec))) return;  // nothing stored yet
    // The strict reading: a single bad entry makes the whole file count as unreadable.
    PlistReadResult result = readPropertyListFile(path);
    if (result.ok() && result.value.type() == Value::Type::Map) {
        values_ = result.value.asMap();
        // Set only after a good reading. In the other cases it stays empty, so the next flush()
        // writes a file even if no value was set.
        inSyncWith_ = path;
        return;
    }
    // Whatever is there and does not read (a damaged file, or a named pipe, a
    // folder, a link to a device, which no write may replace) is moved aside
    // for inspection, so the next flush writes a fresh file.
    std::string why = result.ok() ? "not a dictionary" : result.error;
    const std::string kept = FileUtils::nextKeptCopyPath(path);
    const bool moved = std::rename(path.c_str(), kept.c_str()) == 0;
    logLine("UserDefaults: %s is unreadable (%s); starting empty%s%s", path.c_str(), why.c_str(),
            moved ? ", kept as " : "", moved ? std::filesystem::path(kept).filename().c_str() : "");
}

bool UserDefaults::getBool(const std::string& key, bool fallback) const {
    load();
    auto it = values_.find(key);
    // The fallback stands in only for an absent key; a stored value of another type goes through
    // asBool().
    return it == values_.end() ? fallback : it->second.asBool();
}

int UserDefaults::getInt(const std::string& key, int fallback) const {
    load();
    auto it = values_.find(key);
    return it == values_.end() ? fallback : it->second.asInt();
}

long long UserDefaults::getInt64(const std::string& key, long long fallback) const {
    load();
    auto it = values_.find(key);
    return it == values_.end() ? fallback : it->second.asInteger();
}

float UserDefaults::getFloat(const std::string& key, float fallback) const {
    load();
    auto it = values_.find(key);
    return it == values_.end() ? fallback : it->second.asFloat();
}

std::string UserDefaults::getString(const std::string& key, const std::string& fallback) const {
    load();
    auto it = values_.find(key);
    return it == values_.end() ? fallback : it->second.asString();
}

void UserDefaults::setBool(const std::string& key, bool value) {
    store(key, Value(value));
}

void UserDefaults::setInt(const std::string& key, int value) {
    store(key, Value(value));
}

void UserDefaults::setInt64(const std::string& key, long long value) {
    store(key, Value(value));
}

void UserDefaults::setFloat(const std::string& key, float value) {
    // Widening a float to double is exact, so no precision is lost here.
    store(key, Value(static_cast<double>(value)));
}

void UserDefaults::setString(const std::string& key, const std::string& value) {
    store(key, Value(value));
}

void UserDefaults::store(const std::string& key, Value value) {
    // Must come first: a load() after the assignment would clear the new value.
    load();
    auto it = values_.find(key);
    // Storing an equal value keeps inSyncWith_, so the next flush() needs no write.
    if (it != values_.end() && it->second == value) return;
    values_[key] = std::move(value);
    inSyncWith_.clear();
}

bool UserDefaults::flush() {
    load();  // flushing before any read must not wipe what is stored
    const std::string path = filePath();
    // Compares paths instead of a plain changed flag, so after a change of the writable directory
    // the values are written to the new place too.
    if (inSyncWith_ == path) return true;
    // On failure inSyncWith_ stays as it was, so a later flush() tries again.
    if (!writeValueMapFile(values_, path)) return false;
    inSyncWith_ = path;
    return true;
}

}  // namespace engine
