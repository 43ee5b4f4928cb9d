/*
 * Picks the stage from the file name alone, ignoring its folders.
 */
#include "stagedoc/StageSource.h"

#include <filesystem>

int levelTextStage(const std::string& path) {
    const std::string name = std::filesystem::path(path).filename().string();
    return name == "lvl3.csv" ? 3 : name == "lvl4.csv" ? 4 : 5;
}
