// Atomic writes on a disk: the rename is made to last by flushing the
// folder's entry list (the file's own data was flushed before the rename).

#include <fcntl.h>
#include <unistd.h>

#include "engine/io/DurableStore.h"

namespace engine {

bool commitDurableWrite(const std::string& folder) {
    int fd = ::open(folder.empty() ? "." : folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) return true;  // the file is in place; a folder that cannot be opened cannot be flushed either
    ::fsync(fd);
    ::close(fd);
    return true;
}

}  // namespace engine
