// Search paths, the writable directory, whole-file reads and atomic writes.

#include "engine/io/FileUtils.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <mutex>
#include <random>

#include "engine/base/Log.h"
#include "engine/io/DurableStore.h"

namespace engine {

namespace fs = std::filesystem;

namespace {

std::string withSlash(std::string dir) {
    if (!dir.empty() && dir.back() != '/') dir += '/';
    return dir;
}

bool isRegularFile(const std::string& path) {
    std::error_code ec;
    return fs::is_regular_file(path, ec);
}

/// $XDG_DATA_HOME/pomu-plus/, else $HOME/.local/share/pomu-plus/, else a
/// folder beside the working directory when there is no home at all.
std::string defaultWritablePath() {
    const char* xdg = std::getenv("XDG_DATA_HOME");
    if (xdg && *xdg) return withSlash(xdg) + "pomu-plus/";
    const char* home = std::getenv("HOME");
    if (home && *home) return withSlash(home) + ".local/share/pomu-plus/";
    return "pomu-plus/";
}

/// Writes all of `content` to `fd`; false on any error.
bool writeAll(int fd, const std::string& content) {
    const char* data = content.data();
    size_t left = content.size();
    while (left > 0) {
        ssize_t n = ::write(fd, data, left);
        if (n < 0) {
            if (errno == EINTR) continue;
            return false;
        }
        data += n;
        left -= static_cast<size_t>(n);
    }
    return true;
}

/// Reads `fd` to its end into `out`, sized a little above the file's size when
/// it was opened; a file that grew or shrank meanwhile is read as it is now.
/// False with `tooLarge` set once more than `maxBytes` arrived.
bool readAll(int fd, size_t maxBytes, std::string& out, bool& tooLarge) {
    size_t filled = 0;
    for (;;) {
        if (filled > maxBytes) {
            tooLarge = true;
            return false;
        }
        if (filled == out.size()) out.resize(std::min(out.size() + 4096, maxBytes + 1));
        ssize_t n = ::read(fd, out.data() + filled, out.size() - filled);
        if (n < 0) {
            if (errno == EINTR) continue;
            return false;
        }
        if (n == 0) break;
        filled += static_cast<size_t>(n);
    }
    out.resize(filled);
    return true;
}

/// "larger than 4 MiB" (or KiB, or bytes) for a read bound.
std::string sizeText(size_t bytes) {
    if (bytes >= (1u << 20) && bytes % (1u << 20) == 0) return std::to_string(bytes >> 20) + " MiB";
    if (bytes >= 1024 && bytes % 1024 == 0) return std::to_string(bytes >> 10) + " KiB";
    return std::to_string(bytes) + " bytes";
}

/// The part of a temporary file's name after ".tmp-": "PID-N", both decimal.
/// The process id, or -1 when `rest` is not of that form.
long temporaryOwner(const std::string& rest) {
    const size_t dash = rest.find('-');
    const auto digits = [](const std::string& s) {
        return !s.empty() && s.size() <= 20 && s.find_first_not_of("0123456789") == std::string::npos;
    };
    if (dash == std::string::npos || !digits(rest.substr(0, dash)) || !digits(rest.substr(dash + 1))) return -1;
    const std::string pid = rest.substr(0, dash);
    return pid.size() > 9 ? -1 : std::stol(pid);
}

constexpr const char* kTemporaryMark = ".tmp-";

// How many kept copies of a damaged file there are at most ("NAME.bad",
// "NAME.bad.1", ...); past it the oldest goes.
const int kKeptBadCopies = 10;

/// The name of the `index`th kept copy of `path`: ".bad", ".bad.1", ...
std::string badCopyName(const std::string& path, int index) {
    return path + ".bad" + (index == 0 ? "" : "." + std::to_string(index));
}

thread_local bool tDurableWrites = true;

struct StorageFailureHandler {
    std::mutex mutex;
    std::function<void()> handler;
};

StorageFailureHandler& storageFailureHandler() {
    static StorageFailureHandler slot;
    return slot;
}

}  // namespace

FileUtils& FileUtils::instance() {
    thread_local FileUtils utils;
    return utils;
}

void FileUtils::setSearchPaths(std::vector<std::string> paths) {
    searchPaths_.clear();
    for (std::string& path : paths) searchPaths_.push_back(withSlash(std::move(path)));
}

void FileUtils::addSearchPath(const std::string& path, bool front) {
    std::string dir = withSlash(path);
    if (front)
        searchPaths_.insert(searchPaths_.begin(), dir);
    else
        searchPaths_.push_back(dir);
}

std::string FileUtils::fullPath(const std::string& name) const {
    if (name.empty()) return "";
    if (name.front() == '/') return isRegularFile(name) ? name : "";
    for (const std::string& dir : searchPaths_) {
        std::string candidate = dir + name;
        if (isRegularFile(candidate)) return candidate;
    }
    // Without search paths, relative names are taken from the working directory.
    if (searchPaths_.empty() && isRegularFile(name)) return name;
    return "";
}

std::string FileUtils::writablePath() const {
    std::string dir = writable_.empty() ? defaultWritablePath() : writable_;
    createPrivateFolder(dir);
    return dir;
}

bool FileUtils::createPrivateFolder(const std::string& dir) {
    std::error_code ec;
    const fs::path folder = fs::path(dir).lexically_normal();
    const fs::path parent = (folder.has_filename() ? folder : folder.parent_path()).parent_path();
    if (!parent.empty()) fs::create_directories(parent, ec);
    if (::mkdir(folder.c_str(), 0700) == 0) return true;
    return errno == EEXIST && fs::is_directory(folder, ec);
}

bool FileUtils::isInWritableFolder(const std::string& folder) const {
    const std::string writable = writable_.empty() ? defaultWritablePath() : writable_;
    const auto normal = [](const std::string& path) {
        std::string text = fs::path(path).lexically_normal().string();
        while (text.size() > 1 && text.back() == '/') text.pop_back();
        return text;
    };
    return normal(folder.empty() ? "." : folder) == normal(writable);
}

void FileUtils::setWritablePath(const std::string& dir) { writable_ = withSlash(dir); }

std::string FileUtils::readText(const std::string& name) const {
    std::vector<uint8_t> bytes;
    if (!readBytes(name, bytes)) return "";
    return std::string(bytes.begin(), bytes.end());
}

bool FileUtils::readBytes(const std::string& name, std::vector<uint8_t>& out) const {
    out.clear();
    // An absolute name is opened as it is: the open itself tells whether it is there.
    const std::string path = !name.empty() && name.front() == '/' ? name : fullPath(name);
    if (path.empty()) return false;
    std::string content;
    if (!readFile(path, kMaxReadBytes, content).ok()) return false;
    out.assign(content.begin(), content.end());
    return true;
}

FileRead FileUtils::readFile(const std::string& path, size_t maxBytes, std::string& out) {
    out.clear();
    FileRead result;
    // Non-blocking, so a named pipe in place of a file is refused instead of waited on.
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
    if (fd < 0) {
        const bool missing = errno == ENOENT || errno == ENOTDIR;
        result.status = missing ? FileRead::Status::Missing : FileRead::Status::Failed;
        result.error = missing ? "no such file" : std::strerror(errno);
        return result;
    }
    struct stat info {};
    bool tooLarge = false;
    if (::fstat(fd, &info) != 0) {
        result.error = std::strerror(errno);
    } else if (!S_ISREG(info.st_mode)) {
        result.status = FileRead::Status::NotRegular;
        result.error = "not a regular file";
    } else if (static_cast<uint64_t>(info.st_size) > maxBytes) {
        tooLarge = true;
    } else {
        out.resize(static_cast<size_t>(info.st_size) + 1);  // the spare byte meets the end of the file
        if (readAll(fd, maxBytes, out, tooLarge)) {
            result.status = FileRead::Status::Read;
        } else if (!tooLarge) {
            result.error = std::strerror(errno);
        }
    }
    ::close(fd);
    if (tooLarge) {
        result.status = FileRead::Status::TooLarge;
        result.error = "larger than " + sizeText(maxBytes);
    }
    if (!result.ok()) out.clear();
    return result;
}

namespace {

/// Writes `content` to the new temporary file `fd` (flushed to the disk when
/// writes are durable), closes it and renames `temp` to `target`: 0, or the
/// errno of the step that failed (the temporary file then removed).
int fillAndRename(int fd, const std::string& content, const std::string& temp, const std::string& target) {
    bool written = writeAll(fd, content) && (!tDurableWrites || ::fsync(fd) == 0);
    int savedErrno = errno;
    if (::close(fd) != 0 && written) {
        written = false;
        savedErrno = errno;
    }
    if (!written || ::rename(temp.c_str(), target.c_str()) != 0) {
        if (written) savedErrno = errno;
        ::unlink(temp.c_str());
        return savedErrno ? savedErrno : EIO;
    }
    return 0;
}

}  // namespace

bool FileUtils::writeFileAtomic(const std::string& path, const std::string& content) {
    fs::path target(path);
    std::string folder = target.parent_path().string();

    // Whatever sits at the target is replaced by the rename: a device, a named
    // pipe or a folder (or a link to one) is not ours to replace.
    struct stat existing {};
    if (::stat(path.c_str(), &existing) == 0 && !S_ISREG(existing.st_mode)) {
        logLine("FileUtils: cannot write %s: not a regular file", path.c_str());
        return false;
    }

    thread_local std::mt19937_64 random{std::random_device{}()};
    std::string temp = path + kTemporaryMark + std::to_string(::getpid()) + "-" + std::to_string(random());
    // The player's data (save, settings, pictures) is for the player alone.
    const bool playerData = instance().isInWritableFolder(folder);
    const mode_t mode = playerData ? 0600 : 0644;
    const auto createTemp = [&temp, mode] {
        return ::open(temp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, mode);
    };
    int fd = createTemp();
    if (fd < 0 && errno == ENOENT && !folder.empty()) {
        // The folder is missing: make it, then try once more.
        std::error_code ec;
        if (playerData) {
            createPrivateFolder(folder);
        } else {
            fs::create_directories(folder, ec);
        }
        fd = createTemp();
    }
    if (fd < 0) {
        logLine("FileUtils: cannot create %s: %s", temp.c_str(), std::strerror(errno));
        return false;
    }
    if (const int failed = fillAndRename(fd, content, temp, path)) {
        logLine("FileUtils: cannot write %s: %s", path.c_str(), std::strerror(failed));
        return false;
    }
    if (tDurableWrites && !commitDurableWrite(folder)) {
        logLine("FileUtils: %s was written but the storage refuses to keep it", path.c_str());
        reportStorageFailure();
        return false;
    }
    return true;
}

bool FileUtils::writeChosenFile(const std::string& path, const std::string& content, std::string& error) {
    // The file the links lead to (at most 40 of them, as the system allows).
    fs::path target(path);
    for (int hops = 0;; ++hops) {
        std::error_code ec;
        if (!fs::is_symlink(fs::symlink_status(target, ec))) break;
        const fs::path next = fs::read_symlink(target, ec);
        if (ec || hops == 40) {
            error = ec ? "the link cannot be read: " + ec.message() : "too many links";
            return false;
        }
        target = next.is_absolute() ? next : target.parent_path() / next;
    }
    struct stat existing {};
    const bool exists = ::stat(target.c_str(), &existing) == 0;
    if (exists && !S_ISREG(existing.st_mode)) {
        error = "not a regular file";
        return false;
    }
    if (exists && (existing.st_mode & 0222) == 0) {
        error = "the file is read-only";
        return false;
    }
    const fs::path folder = target.parent_path();
    thread_local std::mt19937_64 random{std::random_device{}()};
    const std::string temp = target.string() + kTemporaryMark + std::to_string(::getpid()) + "-" + std::to_string(random());
    const int fd = ::open(temp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
    if (fd < 0) {
        error = "cannot write in " + (folder.empty() ? std::string(".") : folder.string()) + ": " + std::strerror(errno);
        return false;
    }
    // The owner and the permissions of the file it replaces (the owner where this process may give it).
    if (exists && (::fchmod(fd, existing.st_mode & 07777) != 0 ||
                   (::fchown(fd, existing.st_uid, existing.st_gid) != 0 && errno != EPERM))) {
        error = std::string("cannot keep the file's permissions: ") + std::strerror(errno);
        ::close(fd);
        ::unlink(temp.c_str());
        return false;
    }
    if (const int failed = fillAndRename(fd, content, temp, target.string())) {
        error = std::strerror(failed);
        return false;
    }
    if (tDurableWrites && !commitDurableWrite(folder.string())) {
        error = "the storage refuses to keep it";
        return false;
    }
    return true;
}

void FileUtils::setDurableWrites(bool durable) { tDurableWrites = durable; }

void FileUtils::setStorageFailureHandler(std::function<void()> handler) {
    StorageFailureHandler& slot = storageFailureHandler();
    std::lock_guard<std::mutex> lock(slot.mutex);
    slot.handler = std::move(handler);
}

void reportStorageFailure() {
    std::function<void()> handler;
    {
        StorageFailureHandler& slot = storageFailureHandler();
        std::lock_guard<std::mutex> lock(slot.mutex);
        handler = slot.handler;
    }
    if (handler) handler();
}

std::string FileUtils::nextKeptCopyPath(const std::string& path) {
    std::error_code ec;
    for (int index = 0; index < kKeptBadCopies; ++index) {
        const std::string name = badCopyName(path, index);
        if (!fs::exists(fs::symlink_status(name, ec))) return name;
    }
    fs::remove_all(badCopyName(path, 0), ec);
    for (int index = 1; index < kKeptBadCopies; ++index)
        fs::rename(badCopyName(path, index), badCopyName(path, index - 1), ec);
    return badCopyName(path, kKeptBadCopies - 1);
}

std::vector<std::string> FileUtils::emptyFolder(const std::string& folder, const std::vector<std::string>& kept,
                                                std::string& error) {
    error.clear();
    std::vector<std::string> removed;
    std::error_code ec;
    for (const fs::directory_entry& entry : fs::directory_iterator(folder, ec)) {
        const std::string name = entry.path().filename().string();
        if (std::find(kept.begin(), kept.end(), name) != kept.end()) continue;
        std::error_code gone;
        fs::remove_all(entry.path(), gone);  // a link goes itself, never what it names
        if (gone) {
            if (error.empty()) error = name + ": " + gone.message();
            continue;
        }
        removed.push_back(name);
    }
    if (ec && error.empty()) error = folder + ": " + ec.message();
    std::sort(removed.begin(), removed.end());
    if (tDurableWrites && !removed.empty() && !commitDurableWrite(folder)) {
        logLine("FileUtils: %s was emptied but the storage refuses to keep it so", folder.c_str());
        reportStorageFailure();
    }
    return removed;
}

int FileUtils::removeStaleTemporaries(const std::string& folder) {
    int removed = 0;
    std::error_code ec;
    for (const fs::directory_entry& entry : fs::directory_iterator(folder, ec)) {
        // Only regular files (a link is left alone, whatever it points to).
        if (!entry.is_regular_file(ec) || entry.is_symlink(ec)) continue;
        const std::string name = entry.path().filename().string();
        const size_t mark = name.rfind(kTemporaryMark);
        if (mark == std::string::npos || mark == 0) continue;
        const long pid = temporaryOwner(name.substr(mark + std::strlen(kTemporaryMark)));
        // A writer that still runs (this process included) may be about to rename its file.
        if (pid <= 0 || pid == ::getpid() || ::kill(static_cast<pid_t>(pid), 0) == 0 || errno != ESRCH) continue;
        if (fs::remove(entry.path(), ec)) ++removed;
    }
    if (removed > 0) logDebug("FileUtils: removed %d stale temporary files from %s", removed, folder.c_str());
    return removed;
}

}  // namespace engine
