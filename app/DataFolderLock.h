#pragma once
// An exclusive lock (flock) on the data folder itself, held for as long as
// the game runs, so that two games never write one data folder at once. The
// lock lives on the folder's own descriptor: taking it creates no file.

#include <memory>
#include <string>

class DataFolderLock {
public:
    /// How an attempt to lock went.
    enum class Outcome { Locked, HeldByAnother, Failed };

    /// Tries to lock `dir` without waiting. On Locked, `lock` holds it; on
    /// Failed, `why` says what went wrong.
    static Outcome tryLock(const std::string& dir, std::unique_ptr<DataFolderLock>& lock, std::string& why);

    /// Releases the lock.
    ~DataFolderLock();
    DataFolderLock(const DataFolderLock&) = delete;
    DataFolderLock& operator=(const DataFolderLock&) = delete;

private:
    explicit DataFolderLock(int fd) : fd_(fd) {}
    int fd_;
};
