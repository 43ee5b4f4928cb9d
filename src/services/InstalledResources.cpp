/*
 * Finds the game's resources from where the running program lies, whatever the current folder is.
 */
#include "services/InstalledResources.h"

#include <filesystem>

namespace fs = std::filesystem;

std::string resourcesBesideProgram() {
    std::error_code ec;
    const fs::path exe = fs::read_symlink("/proc/self/exe", ec);
    if (ec) return "";
    // The first parent_path drops the program's name, the second its folder: /usr/games/pomu-plus
    // gives /usr/share.
    const fs::path share = exe.parent_path().parent_path() / "share";
    for (const fs::path& dir : {share / "pomu-plus" / "Resources", share / "games" / "pomu-plus" / "Resources"})
        if (fs::is_regular_file(dir / "data" / "str.plist", ec)) return dir.lexically_normal().string();
    return "";
}
