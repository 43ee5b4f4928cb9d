/*
 * Splits text and looks up localized strings in a property list holding one dictionary per role or
 * language. lookUp fetches the table through stringTable, which keeps a cached copy per thread,
 * then lets two flag dictionaries decide the font and whether the device language applies. The
 * text itself comes from a language dictionary, with Base as the fallback. getLocalizedString is
 * the same lookup reduced to its text.
 */
#include "text/Utility.h"

#include <filesystem>

#include "engine/base/Log.h"
#include "engine/io/FileUtils.h"
#include "engine/io/PropertyList.h"
#include "engine/platform/Application.h"

using engine::Value;
using engine::ValueMap;
using engine::ValueVector;

namespace {

const char* const kStringTable = "data/str.plist";

// Dictionaries of the string table, by index.
enum Dictionary : size_t { Translated = 0, AppFont = 1, Base = 2, Japanese = 3, Korean = 4, Chinese = 5 };

size_t dictionaryOfDevice() {
    switch (engine::currentLanguage()) {
        case engine::Language::Japanese: return Japanese;
        case engine::Language::Korean: return Korean;
        case engine::Language::Chinese: return Chinese;
        default: return Base;
    }
}

// A table with too few dictionaries, even an empty one, reads as a missing key instead of being
// indexed past its end. The pointer refers into the table and lasts only as long as it does.
const Value* entry(const ValueVector& table, size_t dictionary, const std::string& key) {
    if (dictionary >= table.size()) return nullptr;
    const ValueMap& map = table[dictionary].asMap();
    auto it = map.find(key);
    return it == map.end() ? nullptr : &it->second;
}

std::string textOf(const ValueVector& table, size_t dictionary, const std::string& key) {
    const Value* value = entry(table, dictionary, key);
    return value ? value->asString() : std::string();
}

bool flagOf(const ValueVector& table, size_t dictionary, const std::string& key) {
    const Value* value = entry(table, dictionary, key);
    return value && value->asBool();
}

}  // namespace

Utility* Utility::getInstance() {
    static Utility utility;
    return &utility;
}

ValueVector Utility::split(const std::string& text, const std::string& delimiters) {
    ValueVector pieces;
    std::string piece;
    for (char c : text) {
        if (delimiters.find(c) != std::string::npos) {
            // A moved-from string has unspecified contents, so it is cleared before the next piece
            // is collected.
            pieces.emplace_back(std::move(piece));
            piece.clear();
        } else {
            piece += c;
        }
    }
    // Runs even when nothing was collected, so an empty text gives one empty piece and the result
    // is never empty.
    pieces.emplace_back(std::move(piece));
    return pieces;
}

namespace {

/// The string table, read once per thread and again only when the file found
/// for it is another one or has changed: every label and alert looks texts up,
/// and reading the table each time was most of the work of opening a screen.
const ValueVector& stringTable() {
    // What the last reading was made from. A differing path, write time or size makes the table
    // stale; done forces the first reading.
    struct Reading {
        std::string path;
        std::filesystem::file_time_type written;
        std::uintmax_t size = 0;
        bool done = false;
        ValueVector table;
    };
    // One copy per thread needs no lock. The returned reference is to this copy, whose contents a
    // later call on the same thread may replace.
    thread_local Reading last;
    std::error_code ec;
    std::string path = engine::FileUtils::instance().fullPath(kStringTable);
    // With an error code these calls do not throw; a failure yields fixed values that compare
    // equal next time, so a file that stays missing is not read again at each lookup.
    std::filesystem::file_time_type written = std::filesystem::last_write_time(path, ec);
    std::uintmax_t size = std::filesystem::file_size(path, ec);
    if (!last.done || path != last.path || written != last.written || size != last.size)
        last = Reading{path, written, size, true, engine::readValueVectorFile(kStringTable)};
    return last.table;
}

}  // namespace

LocalizedText Utility::lookUp(const std::string& key) {
    const ValueVector& table = stringTable();
    LocalizedText result;
    // A key present in any of the six dictionaries counts as found, even if it has only a flag and
    // its text ends up empty.
    for (size_t dictionary = Translated; dictionary <= Chinese; ++dictionary) {
        if (entry(table, dictionary, key)) result.found = true;
    }
    if (!result.found) {
        engine::logLine("%s has no text for the key \"%s\"", kStringTable, key.c_str());
        return result;
    }
    result.useAppFont = flagOf(table, AppFont, key);
    // On a device whose language falls to Base, a flagged key takes its text from Base here and
    // isBaseText stays false unless that text is empty.
    if (flagOf(table, Translated, key)) {
        result.text = textOf(table, dictionaryOfDevice(), key);
        if (result.text.empty()) {
            result.text = textOf(table, Base, key);
            result.isBaseText = true;
        }
    } else {
        result.text = textOf(table, Base, key);
        result.isBaseText = true;
    }
    return result;
}

std::string Utility::getLocalizedString(const std::string& key) { return lookUp(key).text; }
