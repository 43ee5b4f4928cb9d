#pragma once
// A built program started from a test that keeps running beside it (a game
// that another start of the game talks to); it is stopped and waited for at
// the end of the scope.

#include <signal.h>
#include <sys/wait.h>

#include <chrono>
#include <string>
#include <thread>
#include <vector>

#include "ProgramRun.h"

namespace programrun {

struct BackgroundProgram {
    /// Starts `program` with `args` and `env` ("NAME=value") set over the
    /// test's environment; its output goes to `dir`/background.out and .err.
    BackgroundProgram(const std::string& program, const std::vector<std::string>& args, const TempDir& dir,
                      const std::vector<std::string>& env = {}) {
        pid = spawnProgram(program, args, dir / "background.out", dir / "background.err", environmentWith(env));
    }
    /// Asks the program to end (SIGTERM); one that has not ended after 10 s
    /// (hung) is killed.
    ~BackgroundProgram() {
        if (pid <= 0) return;
        kill(pid, SIGTERM);
        if (waitForExit(std::chrono::seconds(10)) == -1 && pid > 0) {
            kill(pid, SIGKILL);
            waitpid(pid, nullptr, 0);
        }
    }
    BackgroundProgram(const BackgroundProgram&) = delete;
    BackgroundProgram& operator=(const BackgroundProgram&) = delete;

    /// Waits up to `limit` for the program to end by itself; its exit status, or -1.
    int waitForExit(std::chrono::milliseconds limit) {
        const auto deadline = std::chrono::steady_clock::now() + limit;
        while (pid > 0 && std::chrono::steady_clock::now() < deadline) {
            int status = 0;
            if (waitpid(pid, &status, WNOHANG) == pid) {
                pid = -1;
                return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        }
        return -1;
    }

    /// True while the program has not ended.
    bool running() {
        int status = 0;
        if (pid > 0 && waitpid(pid, &status, WNOHANG) != 0) pid = -1;
        return pid > 0;
    }

    pid_t pid = -1;
};

}  // namespace programrun
