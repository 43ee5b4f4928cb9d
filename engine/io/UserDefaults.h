#pragma once
// Stored settings: small typed values by key, kept in the writable directory
// ("userDefaults.plist") and written on flush. One instance per engine thread.
// A flush when nothing changed since the file was last read or written leaves
// the file as it is (the save store flushes after every write of its own).

#include <string>

#include "engine/base/Value.h"

namespace engine {

class UserDefaults {
public:
    static UserDefaults& instance();
    /// Forgets what was loaded, so the next access reads the file again (tests,
    /// or after the writable directory changed).
    static void reset();

    /// The stored value, or `fallback` when the key is missing.
    bool getBool(const std::string& key, bool fallback) const;
    int getInt(const std::string& key, int fallback) const;
    /// A 64-bit integer (time stamps in seconds); ints stored by `setInt` read the same.
    long long getInt64(const std::string& key, long long fallback) const;
    float getFloat(const std::string& key, float fallback) const;
    std::string getString(const std::string& key, const std::string& fallback) const;

    void setBool(const std::string& key, bool value);
    void setInt(const std::string& key, int value);
    void setInt64(const std::string& key, long long value);
    void setFloat(const std::string& key, float value);
    void setString(const std::string& key, const std::string& value);

    /// Writes every value to the file, atomically; skips the write when the
    /// file already holds exactly these values. False on failure.
    bool flush();
    /// The file's path.
    std::string filePath() const;

private:
    void load() const;
    /// Stores `value` under `key`; a value that differs marks the file out of date.
    void store(const std::string& key, Value value);
    mutable ValueMap values_;
    mutable bool loaded_ = false;
    /// The file that holds exactly `values_` ("" when none does).
    mutable std::string inSyncWith_;
};

}  // namespace engine
