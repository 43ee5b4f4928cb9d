#pragma once
// The verbs of pomu-stages. Each takes the arguments after its name and
// returns the exit status.

#include <string>
#include <vector>

/// check FILE...: prints every problem as FILE:LINE: message; 1 when any file has one.
int runCheck(const std::vector<std::string>& args);
/// canon FILE: prints the canonical stage document of a level file or document.
int runCanon(const std::vector<std::string>& args);
/// convert FILE: a level file to its canonical document, a document to level-file lines.
int runConvert(const std::vector<std::string>& args);
/// sim STAGE --size TAG --x X --at T [--limit L]: plays one attempt headless and
/// prints its outcome as one JSON line; 0 whatever the result, 2 for bad input.
int runSim(const std::vector<std::string>& args);

/// The packed resources folder: $POMU_RESOURCE_DIR, else the one the tool was built with.
std::string resourceDir();
