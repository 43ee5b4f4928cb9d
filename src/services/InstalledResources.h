#pragma once
// Where an installed program (pomu-plus, pomu-stages) finds the game's packed
// resources: beside itself, at <program folder>/../share/pomu-plus/Resources.

#include <string>

/// That folder, normalised, when it holds the string table; else "".
std::string resourcesBesideProgram();
