#pragma once
// Drops of the solve grid as the stage tool prints them.

#include <string>

#include "solving/DropGrid.h"

/// The drop as sim arguments: "--size S --x X --at T".
std::string simArguments(const GridDrop& drop);
/// A lift time or position without trailing zeros ("2.3", "0", "320").
std::string shortNumber(double value);
