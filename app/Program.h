#pragma once
// The desktop program: reads the command line, sets up the engine (window or
// headless), the settings, the data directory, the host, the trace, replay,
// record and screenshots, then runs the game until it ends.

#include <string>
#include <vector>

/// Runs pomu-plus with the arguments after the program name; returns the exit
/// status (0 after a normal end, 2 for a bad command line, 1 when the game
/// cannot start).
int runProgram(const std::vector<std::string>& args);

/// The packed resources folder: the one beside the program when it is installed
/// (services/InstalledResources.h), else the build's fallback folder (the
/// source tree's Resources, or the package's installed folder). "" when
/// neither holds the string table.
std::string findResourceDir();
