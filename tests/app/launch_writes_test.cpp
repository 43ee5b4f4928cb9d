// What a start of the game writes to the data folder: each save file is
// replaced only when something in it changed, and at most once per start.
// The folder is watched with inotify while the real program starts; each
// file renamed into place is one write.

#include <gtest/gtest.h>
#include <sys/inotify.h>
#include <unistd.h>

#include <map>
#include <string>

#include "ProgramRun.h"

namespace {

/// Counts the files renamed into `folder` from construction until writes() is asked.
class FolderWatch {
public:
    explicit FolderWatch(const std::string& folder) : fd_(inotify_init1(IN_NONBLOCK | IN_CLOEXEC)) {
        if (fd_ >= 0) inotify_add_watch(fd_, folder.c_str(), IN_MOVED_TO);
    }
    ~FolderWatch() {
        if (fd_ >= 0) close(fd_);
    }
    FolderWatch(const FolderWatch&) = delete;
    FolderWatch& operator=(const FolderWatch&) = delete;
    bool ok() const { return fd_ >= 0; }

    /// File name → how many times a file of that name was renamed into place.
    std::map<std::string, int> writes() {
        std::map<std::string, int> seen;
        alignas(inotify_event) char buffer[16384];
        for (;;) {
            const ssize_t got = read(fd_, buffer, sizeof buffer);
            if (got <= 0) break;
            for (ssize_t at = 0; at < got;) {
                const auto* event = reinterpret_cast<const inotify_event*>(buffer + at);
                if (event->len > 0) ++seen[event->name];
                at += ssize_t(sizeof(inotify_event) + event->len);
            }
        }
        return seen;
    }

private:
    int fd_;
};

}  // namespace

TEST(LaunchWrites, AStartWritesOnlyWhatChangedAndEachFileAtMostOnce) {
    programrun::TempDir dir;
    const std::string data = (dir.path / "data").string();
    auto start = [&](long long clock) {
        return programrun::run(programrun::pomuPlus(),
                               {"--headless", "--frames", "3", "--clock", std::to_string(clock), "--data-dir", data},
                               dir);
    };
    const long long first = 1798848000;
    ASSERT_EQ(start(first).status, 0) << "the first start makes the save";

    struct Case {
        const char* what;
        long long clock;
        int writesEach;  // of saveData.db and of userDefaults.plist
    };
    // The same clock: nothing regenerates, nothing changed. A minute later the
    // energy's time stamp moves, which must be written (once per file).
    for (const Case& c : {Case{"nothing changed", first, 0}, Case{"the energy's clock moved", first + 60, 1}}) {
        SCOPED_TRACE(c.what);
        FolderWatch watch(data);
        ASSERT_TRUE(watch.ok());
        const programrun::RunResult run = start(c.clock);
        ASSERT_EQ(run.status, 0) << run.err;
        const std::map<std::string, int> writes = watch.writes();
        for (const char* file : {"saveData.db", "userDefaults.plist"}) {
            const auto it = writes.find(file);
            EXPECT_EQ(it == writes.end() ? 0 : it->second, c.writesEach) << file;
        }
        EXPECT_LE(writes.size(), 2u) << "no other file is replaced at start";
    }
}
