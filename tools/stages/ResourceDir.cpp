#include <cstdlib>

#include "Verbs.h"

std::string resourceDir() {
    const char* dir = std::getenv("POMU_RESOURCE_DIR");
    return dir && *dir ? dir : POMU_RESOURCE_DIR;
}
