#pragma once
// Finding and reading files, and the writable directory. One instance per
// engine thread.

#include <cstdint>
#include <string>
#include <vector>

namespace engine {

class FileUtils {
public:
    static FileUtils& instance();

    /// Directories searched for relative paths, in order (each ends with "/").
    void setSearchPaths(std::vector<std::string> paths);
    /// Adds a directory at the front or the back of the search paths.
    void addSearchPath(const std::string& path, bool front = false);
    const std::vector<std::string>& searchPaths() const { return searchPaths_; }
    /// The full path of `name`: absolute paths as they are; relative ones in the
    /// first search path that holds them; "" when none does.
    std::string fullPath(const std::string& name) const;
    bool exists(const std::string& name) const { return !fullPath(name).empty(); }

    /// The directory the game may write to, ending with "/". Default
    /// $XDG_DATA_HOME/pomu-plus/ (or ~/.local/share/pomu-plus/); created on demand.
    std::string writablePath() const;
    /// Overrides the writable directory (created on demand).
    void setWritablePath(const std::string& dir);

    /// The whole text of a file; "" when it is missing or unreadable.
    std::string readText(const std::string& name) const;
    /// The whole content of a file; false when it is missing or unreadable.
    bool readBytes(const std::string& name, std::vector<uint8_t>& out) const;
    /// Replaces a file atomically (temporary file in the same folder, then
    /// rename); creates missing folders. False (and a log line) on failure.
    /// The data is flushed to the disk before the rename unless the calling
    /// thread turned durable writes off.
    static bool writeFileAtomic(const std::string& path, const std::string& content);
    /// Turns the flush to disk of the calling thread's atomic writes on (the
    /// default) or off. Off suits throwaway data (headless tools and tests):
    /// writes stay atomic, but a power cut may lose the last ones.
    static void setDurableWrites(bool durable);

private:
    std::vector<std::string> searchPaths_;
    std::string writable_;
};

}  // namespace engine
