// Property-list reader, on its own and as the game uses it. Any text either
// fails with a message or gives a value whose written form reads back to the
// same written form. The same bytes then serve as the save file, the stored
// settings and the string table: reading them never crashes, and an
// unreadable save file or stored settings file is kept, byte for byte, beside
// the fresh one that a write puts in its place.

#include <filesystem>
#include <fstream>
#include <iterator>

#include "FuzzSupport.h"
#include "engine/io/FileUtils.h"
#include "engine/io/PropertyList.h"
#include "engine/io/UserDefaults.h"
#include "services/DataManager.h"
#include "text/Utility.h"

namespace {

// Each use below writes and reads files; longer texts only cost time.
constexpr size_t kMaxFileUse = 64 * 1024;

void writeFile(const std::string& path, const std::string& content) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out << content;
}

std::string fileText(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

bool isDictionary(const engine::PlistReadResult& read) {
    return read.ok() && read.value.type() == engine::Value::Type::Map;
}

/// A save file of `content`: the game's reads give values, and the first
/// write keeps a file that does not read whole as saveData.db.bad. The stage
/// may already be in what could be read; the scalar write always writes.
void useAsSaveFile(const std::string& content, bool readable) {
    const std::string path = DataManager::saveFilePath();
    std::filesystem::remove(path + ".bad");
    std::filesystem::remove(engine::UserDefaults::instance().filePath());
    engine::UserDefaults::reset();
    writeFile(path, content);

    DataManager& data = *DataManager::getInstance();
    (void)data.getStageData();
    (void)data.getIntData("point", 100);
    (void)data.getIntData("maxStage", 50);
    (void)data.getBoolData("pomu_plus_review", false);
    data.setStageData(1);
    data.setIntData("maxStage", 50);

    fuzz::require(isDictionary(engine::readPropertyListFile(path)), "a written save file reads as a dictionary");
    if (!readable) {
        fuzz::require(fileText(path + ".bad") == content, "an unreadable save file is kept as it was");
    }
}

/// Stored settings of `content`: typed reads give values or the fallback, and
/// an unreadable file is kept as userDefaults.plist.bad.
void useAsStoredSettings(const std::string& content, bool readable) {
    engine::UserDefaults::reset();
    engine::UserDefaults& defaults = engine::UserDefaults::instance();
    const std::string path = defaults.filePath();
    std::filesystem::remove(path + ".bad");
    writeFile(path, content);

    (void)defaults.getInt("point", 100);
    (void)defaults.getBool("pomu_plus_review", false);
    (void)defaults.getFloat("volume", 1.0f);
    (void)defaults.getString("shareTime", "");
    if (!readable) {
        fuzz::require(defaults.getInt("point", 100) == 100, "an unreadable file gives the fallback");
        fuzz::require(fileText(path + ".bad") == content, "an unreadable settings file is kept as it was");
    }
    defaults.setInt("point", 7);
    fuzz::require(defaults.flush(), "stored settings are written");
    engine::UserDefaults::reset();
    fuzz::require(engine::UserDefaults::instance().getInt("point", 0) == 7, "written stored settings read back");
}

/// A string table of `content`: looking up keys never crashes, and a key is
/// found only when one of the table's dictionaries holds it.
void useAsStringTable(const std::string& content, const engine::PlistReadResult& read) {
    writeFile(fuzz::scratchDir() + "data/str.plist", content);
    std::string someKey = "OK";
    if (read.ok() && read.value.type() == engine::Value::Type::Vector) {
        for (const engine::Value& dictionary : read.value.asVector()) {
            if (dictionary.type() == engine::Value::Type::Map && !dictionary.asMap().empty()) {
                someKey = dictionary.asMap().begin()->first;
                break;
            }
        }
    }
    (void)Utility::lookUp("OK");
    const LocalizedText text = Utility::lookUp(someKey);
    if (!read.ok() || read.value.type() != engine::Value::Type::Vector) {
        fuzz::require(!text.found, "a table that is not an array holds no key");
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fuzz::quietLog();
    fuzz::writeInScratch();
    static const bool prepared = [] {
        engine::FileUtils::instance().setSearchPaths({fuzz::scratchDir()});
        std::filesystem::create_directories(fuzz::scratchDir() + "data");
        return true;
    }();
    (void)prepared;

    const std::string content = fuzz::text(data, size);
    const engine::PlistReadResult read = engine::parsePropertyList(content);
    if (!read.ok()) {
        fuzz::require(read.value.isNull(), "a failed reading holds no value");
    } else {
        // Compared as text: a real may be NaN, which never equals itself as a value.
        const std::string written = engine::formatPropertyList(read.value);
        const engine::PlistReadResult again = engine::parsePropertyList(written);
        fuzz::require(again.ok(), "the written form of a read value reads back");
        fuzz::require(engine::formatPropertyList(again.value) == written,
                      "writing, reading and writing again gives the same text");
    }

    if (size > kMaxFileUse) return 0;
    useAsSaveFile(content, isDictionary(read));
    useAsStoredSettings(content, isDictionary(read));
    useAsStringTable(content, read);
    return 0;
}
