#pragma once
// A built program started from a test that keeps running beside it (a game
// that another start of the game talks to); it is stopped and waited for at
// the end of the scope.

#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>

#include <string>
#include <vector>

#include "ProgramRun.h"

namespace programrun {

struct BackgroundProgram {
    /// Starts `program` with `args`; its output goes to `dir`/background.out and .err.
    BackgroundProgram(const std::string& program, const std::vector<std::string>& args, const TempDir& dir) {
        const std::string outPath = dir / "background.out", errPath = dir / "background.err";
        posix_spawn_file_actions_t files;
        posix_spawn_file_actions_init(&files);
        posix_spawn_file_actions_addopen(&files, 0, "/dev/null", O_RDONLY, 0);
        posix_spawn_file_actions_addopen(&files, 1, outPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        posix_spawn_file_actions_addopen(&files, 2, errPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        std::vector<std::string> all = {program};
        all.insert(all.end(), args.begin(), args.end());
        std::vector<char*> argv;
        for (std::string& a : all) argv.push_back(a.data());
        argv.push_back(nullptr);
        if (posix_spawn(&pid, program.c_str(), &files, nullptr, argv.data(), environ) != 0) pid = -1;
        posix_spawn_file_actions_destroy(&files);
    }
    ~BackgroundProgram() {
        if (pid <= 0) return;
        kill(pid, SIGTERM);
        int status = 0;
        waitpid(pid, &status, 0);
    }
    BackgroundProgram(const BackgroundProgram&) = delete;
    BackgroundProgram& operator=(const BackgroundProgram&) = delete;

    /// True while the program has not ended.
    bool running() {
        int status = 0;
        if (pid > 0 && waitpid(pid, &status, WNOHANG) != 0) pid = -1;
        return pid > 0;
    }

    pid_t pid = -1;
};

}  // namespace programrun
