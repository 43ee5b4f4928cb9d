// The data folder belongs to the player alone: the real program makes it
// 0700 and its files 0600, locks it through a 0600 lock file inside it, and
// another local user can neither read the save nor take the lock, also on a
// folder made wider before (which keeps working, with a line on stderr).

#include <fcntl.h>
#include <grp.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <filesystem>

#include "ProgramRun.h"

namespace {

namespace fs = std::filesystem;

unsigned modeOf(const std::string& path) {
    struct stat st {};
    return stat(path.c_str(), &st) == 0 ? st.st_mode & 07777 : 0;
}

/// What the user "nobody" (65534) may do in `data`, run in a child process:
/// 0 when it can neither open the save nor the lock file, nor take the lock.
int whatAnotherUserCan(const std::string& data) {
    const std::string save = data + "/saveData.db", lock = data + "/game.lock";
    const pid_t child = fork();
    if (child == 0) {
        // Only system calls after fork().
        if (setgroups(0, nullptr) != 0 || setgid(65534) != 0 || setuid(65534) != 0) _exit(3);
        if (open(save.c_str(), O_RDONLY) >= 0) _exit(4);
        const int fd = open(lock.c_str(), O_RDONLY);
        if (fd >= 0 && flock(fd, LOCK_EX | LOCK_NB) == 0) _exit(5);
        if (fd >= 0) _exit(6);
        _exit(0);
    }
    int status = 0;
    if (child < 0 || waitpid(child, &status, 0) != child || !WIFEXITED(status)) return -1;
    return WEXITSTATUS(status);
}

}  // namespace

TEST(PrivateDataFolder, IsTheUsersAloneAndAnotherUserCanNeitherReadNorLockIt) {
    struct Row {
        const char* name;
        int existingMode;  // the folder's mode before the game, 0 = no folder yet
        bool warned;       // stderr says that other users may enter it
    };
    const Row rows[] = {
        {"a new folder", 0, false},
        {"a folder of mode 0755 from before", 0755, true},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        programrun::TempDir dir;
        ASSERT_EQ(chmod(dir.path.c_str(), 0755), 0);  // the other user may reach the data folder itself
        const std::string data = dir / "data";
        if (row.existingMode) {
            ASSERT_TRUE(fs::create_directory(data));
            ASSERT_EQ(chmod(data.c_str(), row.existingMode), 0);
        }
        const programrun::RunResult run = programrun::run(
            programrun::pomuPlus(), {"--headless", "--frames", "3", "--data-dir", data, "pomu-plus://clear/3+4"}, dir);
        ASSERT_EQ(run.status, 0) << run.err;
        EXPECT_EQ(run.err.find("may be entered by other users (mode 0755)") != std::string::npos, row.warned)
            << run.err;
        EXPECT_EQ(modeOf(data), row.existingMode ? unsigned(row.existingMode) : 0700u);
        for (const char* file : {"saveData.db", "userDefaults.plist", "game.lock"})
            EXPECT_EQ(modeOf(data + "/" + file), 0600u) << file;
        EXPECT_EQ(programrun::clearedStages(data), (std::vector<int>{3, 4}));

        if (geteuid() != 0) {
            GTEST_SKIP() << "acting as another user needs root to switch the user id";
        }
        EXPECT_EQ(whatAnotherUserCan(data), 0)
            << "3: cannot switch user, 4: read the save, 5: took the lock, 6: opened the lock file";
    }
}
