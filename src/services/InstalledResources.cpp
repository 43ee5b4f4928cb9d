/*
 * Follows Linux's /proc link to the running program and accepts the resource folder only when the
 * string table is in it.
 */
#include "services/InstalledResources.h"

#include <filesystem>

namespace fs = std::filesystem;

std::string resourcesBesideProgram() {
    std::error_code ec;
    const fs::path exe = fs::read_symlink("/proc/self/exe", ec);
    if (ec) return "";
    const fs::path dir = exe.parent_path().parent_path() / "share" / "pomu-plus" / "Resources";
    if (!fs::is_regular_file(dir / "data" / "str.plist", ec)) return "";
    return dir.lexically_normal().string();
}
