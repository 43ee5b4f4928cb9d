#pragma once
// XML property lists (Apple PLIST 1.0): read into a Value, write a Value.
// Types: dict <-> ValueMap, array <-> ValueVector, integer, real, string,
// true/false; date and data read as strings.

#include <string>

#include "engine/base/Value.h"

namespace engine {

/// The outcome of reading a property list.
struct PlistReadResult {
    Value value;        ///< the root value (Null on failure)
    std::string error;  ///< "" on success, else what went wrong (with the line)
    bool ok() const { return error.empty(); }
};

/// Parses property-list text.
PlistReadResult parsePropertyList(const std::string& xml);
/// Reads a property-list file found through the search paths (or absolute).
/// A missing file is an error "file not found".
PlistReadResult readPropertyListFile(const std::string& path);
/// A dictionary file as a map; empty on any failure.
ValueMap readValueMapFile(const std::string& path);
/// An array file as a vector; empty on any failure.
ValueVector readValueVectorFile(const std::string& path);
/// The property-list text of a value.
std::string formatPropertyList(const Value& root);
/// Writes a map as a property list, atomically. False on failure.
bool writeValueMapFile(const ValueMap& map, const std::string& path);

}  // namespace engine
