/*
 * Guards a folder with an flock on one file inside it, tied to an open descriptor: tryLock opens,
 * checks and locks the file, and the object it hands out owns the descriptor until its destructor
 * closes it.
 */
#include "DataFolderLock.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

DataFolderLock::Outcome DataFolderLock::tryLock(const std::string& dir, std::unique_ptr<DataFolderLock>& lock,
                                                std::string& why) {
    const std::string path = dir + "/" + kFileName;
    // Close-on-exec: a program the game starts (the browser) must not keep the
    // lock. No link is followed: the lock file is this folder's own.
    const int fd = open(path.c_str(), O_RDWR | O_CREAT | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC, 0600);
    if (fd < 0) {
        why = "cannot open '" + path + "': " + std::strerror(errno);
        return Outcome::Failed;
    }
    struct stat st {};
    // The checks go through the open descriptor, not the path, so they describe the very file
    // locked below.
    if (fstat(fd, &st) != 0 || !S_ISREG(st.st_mode) || st.st_uid != geteuid()) {
        close(fd);
        why = "'" + path + "' is not a regular file of this user";
        return Outcome::Failed;
    }
    if ((st.st_mode & 077) != 0) fchmod(fd, 0600);
    if (flock(fd, LOCK_EX | LOCK_NB) != 0) {
        // Saved first, since close may overwrite errno.
        const int error = errno;
        close(fd);
        if (error == EWOULDBLOCK) return Outcome::HeldByAnother;
        why = "cannot lock '" + path + "': " + std::strerror(error);
        return Outcome::Failed;
    }
    lock.reset(new DataFolderLock(fd));
    return Outcome::Locked;
}

// Closing the descriptor ends the flock; the kernel also does this when the process dies.
DataFolderLock::~DataFolderLock() { close(fd_); }
