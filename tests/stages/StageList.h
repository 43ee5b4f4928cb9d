#pragma once
// The stages the game ships: built-in stages 1 to 50 (level files) and the
// bundled additional stages (server replies under Resources/server/).

#include <json/value.h>

#include <string>
#include <vector>

#include "screens/game/StageSimulation.h"

namespace stagetest {

/// The packed resources folder.
inline const std::string kResources = POMU_RESOURCE_DIR;

/// The whole text of a file ("" when it cannot be read).
std::string readFile(const std::string& path);
/// Parses JSON text; a null value when it does not parse.
Json::Value parseJson(const std::string& text);

/// The bundled additional stages: the "json" document of
/// Resources/server/plusadditions/N.json for N = 1 … the "count" of
/// Resources/server/plus/count.json (an unreadable reply gives "").
std::vector<std::string> bundledDocuments();

/// The stage of game number `stage` (1–50 built-in, 51 on additional) as a simulation source.
StageSource sourceOf(int stage);

}  // namespace stagetest
