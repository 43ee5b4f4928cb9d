/*
 * Opens the folder and puts a non-blocking exclusive flock on that descriptor, which the lock
 * object then owns until its destructor closes it, giving up the lock.
 */
#include "DataFolderLock.h"

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

DataFolderLock::Outcome DataFolderLock::tryLock(const std::string& dir, std::unique_ptr<DataFolderLock>& lock,
                                                std::string& why) {
    // Close-on-exec: a program the game starts (the browser) must not keep the lock.
    const int fd = open(dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) {
        why = "cannot open '" + dir + "': " + std::strerror(errno);
        return Outcome::Failed;
    }
    if (flock(fd, LOCK_EX | LOCK_NB) != 0) {
        // The error is saved first because close may overwrite errno, which decides between
        // HeldByAnother and Failed.
        const int error = errno;
        close(fd);
        if (error == EWOULDBLOCK) return Outcome::HeldByAnother;
        why = "cannot lock '" + dir + "': " + std::strerror(error);
        return Outcome::Failed;
    }
    lock.reset(new DataFolderLock(fd));
    return Outcome::Locked;
}

DataFolderLock::~DataFolderLock() { close(fd_); }
