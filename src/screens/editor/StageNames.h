#pragma once
// The names players give the stages they make. A stage file holds only its
// balls, so a name is kept beside it, in the save data, by the file's path.

#include <cstddef>
#include <string>

/// The longest name kept, in characters.
inline constexpr size_t kMaxStageNameLength = 16;

/// The name kept for the stage file `path` ("" when it has none).
std::string stageName(const std::string& path);
/// Keeps `name` for the stage file `path` ("" forgets it), cut to
/// kMaxStageNameLength characters; the save data is written at once.
void setStageName(const std::string& path, const std::string& name);
/// True for a character the name pad and the keyboard may add: A–Z, 0–9,
/// a space and "-".
bool isStageNameCharacter(char c);
