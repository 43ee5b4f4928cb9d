#pragma once
// Reads the game's own source text and picks out what it asks for at run time:
// the message keys it looks up in the string table and the packed files it
// opens. Used by the resource tests, so a key or file added to the code is
// checked without anyone updating a list.

#include <map>
#include <set>
#include <string>
#include <utility>
#include <vector>

namespace scan {

/// The repository root (the folder that holds Resources/).
std::string repositoryRoot();
/// The text of every .cpp and .h file under the given folders of the repository.
std::vector<std::pair<std::string, std::string>> readSources(const std::vector<std::string>& folders);

/// Message keys in `code`: the upper-case literals among the key argument of
/// getLocalizedString(...), lookUp(...), LocalizedLabel::create(...) and
/// setLocalizedString(...)
/// (all literals of a conditional argument count).
std::set<std::string> messageKeysIn(const std::string& code);

/// Packed-file literals in `code`: string literals with a folder part that end in
/// .png, .mp3, .ttf, .csv or .plist. Names without a folder ("screenshot.png")
/// live in the writable directory, not among the packed files.
std::set<std::string> resourceLiteralsIn(const std::string& code);

/// The concrete paths of a literal: "%d" patterns expanded over the numbers the
/// game uses for them; a path without "%d" as it stands. `unknown` receives
/// patterns with no known range.
std::vector<std::string> expandPath(const std::string& literal, std::set<std::string>& unknown);

}  // namespace scan
