#include "services/DataErase.h"

#include "engine/base/Log.h"
#include "engine/io/FileUtils.h"
#include "engine/io/UserDefaults.h"
#include "services/PlayerSettings.h"

namespace {

/// The desktop program's lock on the data folder, held while it runs: the
/// one thing the folder keeps (removing it would let a second game in).
const char* const kLockFile = "game.lock";

}  // namespace

std::vector<std::string> eraseSaveData(std::string& error) {
    const std::string folder = engine::FileUtils::instance().writablePath();
    std::vector<std::string> removed = engine::FileUtils::emptyFolder(folder, {kLockFile}, error);
    engine::UserDefaults::reset();
    PlayerSettings::instance().reset();
    engine::logLine("the save data was erased (%zu entries)%s%s", removed.size(), error.empty() ? "" : ": ",
                    error.c_str());
    return removed;
}
