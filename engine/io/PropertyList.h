#pragma once
// XML property lists (Apple PLIST 1.0): read into a Value, write a Value.
// Types: dict <-> ValueMap, array <-> ValueVector, integer, real, string,
// true/false; date and data read as strings.

#include <string>
#include <vector>

#include "engine/base/Value.h"

namespace engine {

/// What a reader does with an element whose value it cannot read.
enum class PlistReading {
    Strict,           ///< the whole reading fails
    SkipBadElements,  ///< the element is left out (a dict entry with its key) and listed
};

/// The outcome of reading a property list.
struct PlistReadResult {
    Value value;        ///< the root value (Null on failure)
    std::string error;  ///< "" on success, else what went wrong (with the line)
    /// With SkipBadElements: each element left out, as "line N: what" (a dict
    /// entry as "key \"name\", line N: what").
    std::vector<std::string> skipped;
    bool ok() const { return error.empty(); }
};

/// Parses property-list text. Text that is not well-formed XML, or whose root
/// is no readable plist, fails in either reading.
PlistReadResult parsePropertyList(const std::string& xml, PlistReading reading = PlistReading::Strict);
/// Reads a property-list file found through the search paths (or absolute).
/// A missing file is an error "file not found".
PlistReadResult readPropertyListFile(const std::string& path, PlistReading reading = PlistReading::Strict);
/// A dictionary file as a map; empty on any failure.
ValueMap readValueMapFile(const std::string& path);
/// An array file as a vector; empty on any failure.
ValueVector readValueVectorFile(const std::string& path);
/// The property-list text of a value. Characters that XML cannot hold
/// (control characters other than tab and line breaks, U+FFFE, U+FFFF, bytes
/// that are no UTF-8) are left out of strings and keys, so the text always
/// reads back, here and in other property-list readers.
std::string formatPropertyList(const Value& root);
/// Writes a map as a property list, atomically. False on failure, and
/// without writing when the text is larger than FileUtils::kMaxReadBytes
/// (the file would not read back): the file stays as it was.
bool writeValueMapFile(const ValueMap& map, const std::string& path);

}  // namespace engine
