#pragma once
// A built program started from a test that keeps running beside it (a game
// that another start of the game talks to); it is stopped and waited for at
// the end of the scope.

#include <signal.h>
#include <sys/wait.h>

#include <string>
#include <vector>

#include "ProgramRun.h"

namespace programrun {

struct BackgroundProgram {
    /// Starts `program` with `args`; its output goes to `dir`/background.out and .err.
    BackgroundProgram(const std::string& program, const std::vector<std::string>& args, const TempDir& dir) {
        pid = spawnProgram(program, args, dir / "background.out", dir / "background.err", environmentWith({}));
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
