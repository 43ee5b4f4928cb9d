#pragma once
// Finding and reading files, and the writable directory. One instance per
// engine thread.

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace engine {

/// What a bounded read of one file found.
struct FileRead {
    enum class Status { Read, Missing, NotRegular, TooLarge, Failed };
    Status status = Status::Failed;
    /// "" when read; else "no such file", "not a regular file", "larger than
    /// N bytes" or the system's reason.
    std::string error;
    bool ok() const { return status == Status::Read; }
};

class FileUtils {
public:
    /// The most that readText and readBytes read of one file (save data,
    /// stored settings, string table, level files): 4 MiB.
    static constexpr size_t kMaxReadBytes = 4u << 20;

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
    /// $XDG_DATA_HOME/pomu-plus/ (or ~/.local/share/pomu-plus/); created on
    /// demand for this user only (0700; its missing parents as the umask says).
    std::string writablePath() const;
    /// True when `folder` is the writable directory: the files written there
    /// are created for this user only (0600).
    bool isInWritableFolder(const std::string& folder) const;
    /// Creates `dir` with mode 0700 (its missing parents as the umask says);
    /// true when it is a folder now (one that was there keeps its mode).
    static bool createPrivateFolder(const std::string& dir);
    /// Overrides the writable directory (created on demand).
    void setWritablePath(const std::string& dir);

    /// The whole text of a file; "" when it is missing, unreadable, not a
    /// regular file or larger than kMaxReadBytes.
    std::string readText(const std::string& name) const;
    /// The whole content of a file; false when it is missing, unreadable, not
    /// a regular file or larger than kMaxReadBytes.
    bool readBytes(const std::string& name, std::vector<uint8_t>& out) const;
    /// Reads the file at `path` (links followed) into `out` when it is a
    /// regular file of at most `maxBytes` bytes; `out` is empty otherwise. The
    /// file is opened without blocking and checked before anything is read, so
    /// a named pipe, a device or a folder is refused at once.
    static FileRead readFile(const std::string& path, size_t maxBytes, std::string& out);
    /// Replaces a file atomically (temporary file "<path>.tmp-PID-N" in the
    /// same folder, then rename); creates missing folders. The new file is
    /// 0600 in the writable directory (the player's data), else 0644. A target that is
    /// there and is not a regular file (a device, a named pipe, a folder, or a
    /// link to one) is refused; a link to a regular file is replaced by the
    /// file, never written through. False (and a log line) on failure.
    /// The data is flushed to the disk before the rename, and the rename
    /// after it, unless the calling thread turned durable writes off. In a web
    /// page the data folder is then copied into the browser's storage, which
    /// confirms only later; storage the browser refuses makes the write
    /// return false.
    static bool writeFileAtomic(const std::string& path, const std::string& content);
    /// Replaces a file a person chose (a stage they edit) atomically, as they
    /// would expect of a save: through symbolic links, the file they name is
    /// written (its temporary file in that file's folder), and it keeps its
    /// permission bits (a new file gets 0666 less the umask). A file without
    /// any write permission, or that is not a regular file, is refused and
    /// left as it is. False with the reason in `error` (without the path).
    static bool writeChosenFile(const std::string& path, const std::string& content, std::string& error);
    /// Sets who hears that the lasting storage failed a durable write: a web
    /// page's storage that is full (found after the write returned true) or
    /// that the browser refuses (also when the write returns false). Called
    /// on the engine thread that runs the page; nullptr removes it.
    static void setStorageFailureHandler(std::function<void()> handler);
    /// Turns the flush to disk of the calling thread's atomic writes on (the
    /// default) or off. Off suits throwaway data (headless tools and tests):
    /// writes stay atomic, but a power cut may lose the last ones.
    static void setDurableWrites(bool durable);
    /// Where the next kept copy of a damaged file `path` goes: the first free
    /// name of "<path>.bad", "<path>.bad.1", ... "<path>.bad.9"; when all are
    /// taken, the oldest is dropped and the others move down one name, so the
    /// names stay in the order the copies were made.
    static std::string nextKeptCopyPath(const std::string& path);
    /// Removes the temporary files that atomic writes of processes no longer
    /// running left in `folder` (not in its subfolders); returns how many.
    static int removeStaleTemporaries(const std::string& folder);
    /// Removes everything `folder` holds (files, links and subfolders, never
    /// what a link points to) except the entries named in `kept`, and makes
    /// the removal last as a durable write does. Returns the names removed,
    /// sorted; `error` names the first entry that could not be removed ("" when all went).
    static std::vector<std::string> emptyFolder(const std::string& folder, const std::vector<std::string>& kept,
                                                std::string& error);

private:
    std::vector<std::string> searchPaths_;
    std::string writable_;
};

}  // namespace engine
