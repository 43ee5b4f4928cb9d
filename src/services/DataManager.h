#pragma once
// The save-data store. Every scalar value is kept twice: in the save file
// "saveData.db" (an XML property list in the writable directory) and in the
// engine's stored settings. The cleared-stage list lives in the file only.
// Every read looks at the file, every write rewrites it; a file found
// unchanged since this thread last read or wrote it is not parsed again. A
// value both stores hold already is not written again.

#include <functional>
#include <string>
#include <vector>

#include "engine/base/Value.h"
#include "services/SaveKeys.h"

class DataManager {
public:
    /// The calling thread's store.
    static DataManager* getInstance();

    /// The value of `key`: the stored setting when it differs from
    /// `defaultValue`, else the save file's value, else `defaultValue`.
    bool getBoolData(const std::string& key, bool defaultValue);
    int getIntData(const std::string& key, int defaultValue);
    /// A 64-bit integer: the time stamps "time" and "shareTime" (seconds since
    /// 1970), which pass the int range in 2038.
    long long getInt64Data(const std::string& key, long long defaultValue);
    /// Writes `value` under `key` to the save file and the stored settings.
    void setBoolData(const std::string& key, bool value);
    void setIntData(const std::string& key, int value);
    void setInt64Data(const std::string& key, long long value);

    /// The same by the keys of SaveKeys.h, each read with its one default
    /// (a time stamp with the current time).
    bool getBoolData(const SaveKey<bool>& key) { return getBoolData(key.name, key.fallback); }
    int getIntData(const SaveKey<int>& key) { return getIntData(key.name, key.fallback); }
    long long getInt64Data(const SaveKey<long long>& key) { return getInt64Data(key.name, key.fallback); }
    long long getInt64Data(const TimeKey& key);
    void setBoolData(const SaveKey<bool>& key, bool value) { setBoolData(key.name, value); }
    void setIntData(const SaveKey<int>& key, int value) { setIntData(key.name, value); }
    void setInt64Data(const SaveKey<long long>& key, long long value) { setInt64Data(key.name, value); }
    void setInt64Data(const TimeKey& key, long long value) { setInt64Data(key.name, value); }

    /// Adds a cleared stage to "dataStage" unless it is already there.
    void setStageData(int stage);
    /// A copy of the cleared-stage list "dataStage" (empty when missing).
    engine::ValueVector getStageData();
    /// A text kept in the save file alone, never in the stored settings (the
    /// stage service's token is one): "" when missing or not a text.
    std::string getFileText(const char* key);
    /// Writes `value` under `key` to the save file alone.
    void setFileText(const char* key, const std::string& value);
    /// The texts of the save file's array `key`, in order (those that are not
    /// texts left out; empty when missing).
    std::vector<std::string> getFileTexts(const char* key);
    /// Adds `value` to the save file's array `key` unless it is there.
    void addFileText(const char* key, const std::string& value);
    /// Makes the save file's array `key` hold `texts`, in order (none: the key goes).
    void setFileTexts(const char* key, const std::vector<std::string>& texts);
    /// Records every stage of a "+"-separated hand-over text ("3+4+12") as
    /// cleared (text/HandOver.h says what a piece must be). Pieces that name
    /// no stage, and a text refused whole, are logged, escaped.
    void sendData(const std::string& text);

    /// The save file's full path (writable directory + "saveData.db").
    static std::string saveFilePath();
    /// Sets who hears of a save write that failed (a full disk, a folder made
    /// read-only, a web page's storage full or refused, also when that is
    /// found after the write returned); the start-up tells the player through
    /// it. One for the process, called on the thread whose write failed.
    static void setWriteFailureHandler(std::function<void()> handler);

private:
    /// The save file's dictionary (this thread's copy, valid until the next
    /// call); a missing file is created first.
    const engine::ValueMap& getDirectory();
    /// Parses the save file at `path` (creating a missing one).
    engine::ValueMap readDirectory(const std::string& path);
    /// Writes the dictionary to the save file, then flushes the stored
    /// settings; a write that fails tells the player (once per run).
    void flush(const engine::ValueMap& dictionary);
    /// The read precedence shared by every scalar type: the stored settings
    /// unless they hold the caller's default, then the save file, then the default.
    template <class T>
    T readScalar(const std::string& key, T defaultValue);
    /// The write-through shared by every scalar type: file and stored settings.
    template <class T>
    void writeScalar(const std::string& key, T value);
    /// Appends the numbers not yet in "dataStage", in order, in one file cycle.
    void addClearedStages(const std::vector<int>& stages);
    /// Creates the save file with the two empty arrays; returns what it wrote.
    engine::ValueMap setDefaultValue();
    /// Copies a save file that did not read whole to the next free name of
    /// "saveData.db.bad", "saveData.db.bad.1", ... before it is replaced.
    void keepUnreadableFile();
};
