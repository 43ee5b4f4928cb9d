#pragma once
// Where an installed program (pomu-plus, pomu-stages) finds the game's packed
// resources: beside itself, at <program folder>/../share/pomu-plus/Resources,
// or at <program folder>/../share/games/pomu-plus/Resources where the programs
// are installed as games (Debian's /usr/games and /usr/share/games).

#include <string>

/// The first of those folders that holds the string table, normalised; else "".
std::string resourcesBesideProgram();
