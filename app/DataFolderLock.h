#pragma once
// An exclusive lock (flock) on the lock file "game.lock" inside the data
// folder, held for as long as the game runs, so that two games never write
// one data folder at once. The file is made for this user alone (0600), so
// no other user can open it to take the lock.

#include <memory>
#include <string>

class DataFolderLock {
public:
    /// How an attempt to lock went.
    enum class Outcome { Locked, HeldByAnother, Failed };

    /// The lock file's name inside the data folder.
    static constexpr const char* kFileName = "game.lock";

    /// Tries to lock `dir` without waiting. On Locked, `lock` holds it; on
    /// Failed, `why` says what went wrong (a lock file that is not a regular
    /// file of this user is not used).
    static Outcome tryLock(const std::string& dir, std::unique_ptr<DataFolderLock>& lock, std::string& why);

    /// Releases the lock (the file stays, for the next start to lock).
    ~DataFolderLock();
    DataFolderLock(const DataFolderLock&) = delete;
    DataFolderLock& operator=(const DataFolderLock&) = delete;

private:
    explicit DataFolderLock(int fd) : fd_(fd) {}
    int fd_;
};
