#pragma once
// Running a program as a child process, as the start-up and memory benchmarks
// do: wall time from spawn to exit, exit status and peak resident memory.

#include <fcntl.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

extern char** environ;

namespace bench {

/// What one child run measured.
struct ChildResult {
    bool ok = false;          ///< started and exited with status 0
    double seconds = 0;       ///< wall time from spawn to exit
    long peakResidentKb = 0;  ///< the child's peak resident set (ru_maxrss)
    double cpuSeconds = 0;    ///< the child's CPU time, user and system, all its threads
};

/// Runs `args` (args[0] is the program's path) with its output thrown away.
inline ChildResult runChild(const std::vector<std::string>& args) {
    std::vector<char*> argv;
    for (const std::string& arg : args) argv.push_back(const_cast<char*>(arg.c_str()));
    argv.push_back(nullptr);

    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, "/dev/null", O_WRONLY, 0);

    ChildResult result;
    const auto start = std::chrono::steady_clock::now();
    pid_t pid = 0;
    const int spawned = posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    if (spawned != 0) return result;
    int status = 0;
    rusage usage{};
    if (wait4(pid, &status, 0, &usage) != pid) return result;
    result.seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    result.peakResidentKb = usage.ru_maxrss;
    result.cpuSeconds = double(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) +
                        1e-6 * double(usage.ru_utime.tv_usec + usage.ru_stime.tv_usec);
    result.ok = WIFEXITED(status) && WEXITSTATUS(status) == 0;
    return result;
}

/// The build tree this benchmark program lives in (its folder's parent).
inline std::filesystem::path buildTree() {
    std::error_code ec;
    return std::filesystem::read_symlink("/proc/self/exe", ec).parent_path().parent_path();
}

/// The game program of this build tree.
inline std::string gameProgram() { return (buildTree() / "app" / "pomu-plus").string(); }

/// The bare SDL program of this build tree (one window, one presented frame).
inline std::string bareSdlProgram() { return (buildTree() / "bench" / "bare_sdl_frame").string(); }

/// True when a window can be opened (an X display is set, e.g. under xvfb-run -a).
inline bool haveDisplay() {
    const char* display = std::getenv("DISPLAY");
    const char* wayland = std::getenv("WAYLAND_DISPLAY");
    return (display && *display) || (wayland && *wayland);
}

/// What one iteration of runBesideBareSdl measured.
struct BesideBare {
    ChildResult bare;        ///< the bare SDL program with SDL's own renderer (the floor)
    ChildResult software;    ///< the bare SDL program with the software renderer
    ChildResult title;       ///< the bare SDL program drawing the title's pictures, when asked for
    ChildResult game;
};

/// The pictures the game's first frame (the title's splash) draws, as files.
inline std::vector<std::string> titlePictures() { return {std::string(POMU_RESOURCE_DIR) + "/top/splash.png"}; }

/// Runs the bare SDL program (SDL's own renderer, then the software renderer,
/// then, when `titleFloor` is given, with those arguments) and then `game`
/// once per benchmark iteration, in that order so all see the same machine,
/// handing each iteration's results to `add`; the game's wall time is the
/// iteration's manual time. Skips the benchmark when a run fails.
template <class State, class Add>
void runBesideBareSdl(State& state, const std::vector<std::string>& game, Add add,
                      const std::vector<std::string>& titleFloor = {}) {
    const std::vector<std::string> floor{bareSdlProgram()};
    const std::vector<std::string> softwareFloor{bareSdlProgram(), "--software"};
    for ([[maybe_unused]] auto _ : state) {
        BesideBare runs;
        runs.bare = runChild(floor);
        runs.software = runChild(softwareFloor);
        if (!titleFloor.empty()) runs.title = runChild(titleFloor);
        runs.game = runChild(game);
        if (!runs.bare.ok || !runs.software.ok || !runs.game.ok || (!titleFloor.empty() && !runs.title.ok)) {
            state.SkipWithError("a child run failed");
            return;
        }
        add(runs);
        state.SetIterationTime(runs.game.seconds);
    }
}

/// A fresh empty folder under the system's temp folder, removed when it goes.
class TempFolder {
public:
    explicit TempFolder(const std::string& stem) {
        std::string pattern = (std::filesystem::temp_directory_path() / (stem + "-XXXXXX")).string();
        if (mkdtemp(pattern.data())) path_ = pattern;
    }
    ~TempFolder() {
        std::error_code ec;
        if (!path_.empty()) std::filesystem::remove_all(path_, ec);
    }
    TempFolder(const TempFolder&) = delete;
    TempFolder& operator=(const TempFolder&) = delete;
    const std::string& path() const { return path_; }

private:
    std::string path_;
};

}  // namespace bench
