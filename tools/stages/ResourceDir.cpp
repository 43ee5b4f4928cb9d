/*
 * Picks the resources folder: a non-empty environment variable first, then an installed folder,
 * then the compiled-in path.
 */
#include <cstdlib>

#include "Verbs.h"
#include "services/InstalledResources.h"

std::string resourceDir() {
    const char* dir = std::getenv("POMU_RESOURCE_DIR");
    if (dir && *dir) return dir;
    if (std::string installed = resourcesBesideProgram(); !installed.empty()) return installed;
    return POMU_RESOURCE_DIR;
}
