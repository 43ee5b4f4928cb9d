/*
 * Holds the disk's defaults for the player's files: a failed write names the path before the
 * reason, and the picker drops `picked` without calling it.
 */
#include "services/NativeHost.h"

#include "engine/io/FileUtils.h"

bool NativeHost::writePlayerFile(const std::string& path, const std::string& bytes, std::string& error) {
    std::string reason;
    if (engine::FileUtils::writeChosenFile(path, bytes, reason)) return true;
    error = "cannot write " + path + ": " + reason;
    return false;
}

void NativeHost::pickPlayerFile(const std::string& /*extensions*/, size_t /*maxBytes*/,
                                std::function<void(const PickedFile&)> /*picked*/) {}
