#pragma once
// Running the built programs (pomu-plus, pomu-stages) from tests: an argument
// vector without a shell, output kept in files, and readers for what a run
// leaves behind (the trace lines and the save file).

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <json/json.h>

#include <chrono>
#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "engine/io/PropertyList.h"

extern char** environ;

namespace programrun {

/// A temporary folder removed with its contents at the end of the scope.
struct TempDir {
    TempDir() {
        char pattern[] = "/tmp/pomu-g3-XXXXXX";
        path = mkdtemp(pattern);
    }
    ~TempDir() {
        std::error_code ec;
        std::filesystem::remove_all(path, ec);
    }
    std::string operator/(const std::string& name) const { return (path / name).string(); }
    std::filesystem::path path;
};

/// How a program run ended.
struct RunResult {
    int status = -1;      ///< exit status (-1 when it did not exit normally)
    bool killed = false;  ///< it outran the time limit and was killed
    std::string out, err;
};

/// What a run adds to the plain one.
struct RunOptions {
    std::vector<std::string> env;        ///< "NAME=value" entries set (or replaced) for the program
    std::chrono::milliseconds limit{0};  ///< killed after this long (a hang); 0 waits for good
};

/// The test's environment with `extra` set over it.
inline std::vector<std::string> environmentWith(const std::vector<std::string>& extra) {
    std::vector<std::string> all(extra);
    for (char** e = environ; *e; ++e) {
        const std::string entry = *e;
        bool replaced = false;
        for (const std::string& x : extra) replaced = replaced || entry.rfind(x.substr(0, x.find('=') + 1), 0) == 0;
        if (!replaced) all.push_back(entry);
    }
    return all;
}

inline std::string readText(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

/// Starts `program` with `args` and the environment `envText`, standard input
/// from /dev/null and its output to the two files; its process id, or -1.
inline pid_t spawnProgram(const std::string& program, const std::vector<std::string>& args,
                          const std::string& outPath, const std::string& errPath, std::vector<std::string> envText) {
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
    std::vector<char*> envp;
    for (std::string& e : envText) envp.push_back(e.data());
    envp.push_back(nullptr);
    pid_t pid = -1;
    if (posix_spawn(&pid, program.c_str(), &files, nullptr, argv.data(), envp.data()) != 0) pid = -1;
    posix_spawn_file_actions_destroy(&files);
    return pid;
}

/// Runs `program` with `args`, waits for it (up to the limit), and returns its status and output.
inline RunResult run(const std::string& program, const std::vector<std::string>& args, const TempDir& dir,
                     const RunOptions& options = {}) {
    const std::string outPath = dir / "run.out", errPath = dir / "run.err";
    RunResult result;
    const pid_t pid = spawnProgram(program, args, outPath, errPath, environmentWith(options.env));
    if (pid > 0) {
        int status = 0;
        const auto deadline = std::chrono::steady_clock::now() + options.limit;
        if (options.limit.count() > 0) {
            while (waitpid(pid, &status, WNOHANG) == 0) {
                if (std::chrono::steady_clock::now() > deadline) {
                    kill(pid, SIGKILL);
                    result.killed = true;
                    waitpid(pid, &status, 0);
                    break;
                }
                std::this_thread::sleep_for(std::chrono::milliseconds(20));
            }
        } else {
            waitpid(pid, &status, 0);
        }
        if (WIFEXITED(status)) result.status = WEXITSTATUS(status);
    }
    result.out = readText(outPath);
    result.err = readText(errPath);
    return result;
}

/// Runs like `run` with the size of every file the program writes limited to
/// `bytes`: a write past it fails (EFBIG, SIGXFSZ ignored) as on a full disk.
inline RunResult runWithFileSizeLimit(const std::string& program, const std::vector<std::string>& args,
                                      const TempDir& dir, rlim_t bytes) {
    // The child inherits the limit and the ignored signal; this process has
    // both back before it writes anything itself.
    rlimit old{};
    getrlimit(RLIMIT_FSIZE, &old);
    rlimit limited = old;
    limited.rlim_cur = bytes;
    void (*oldHandler)(int) = std::signal(SIGXFSZ, SIG_IGN);
    setrlimit(RLIMIT_FSIZE, &limited);
    RunResult result = run(program, args, dir);
    setrlimit(RLIMIT_FSIZE, &old);
    std::signal(SIGXFSZ, oldHandler);
    return result;
}

inline std::string pomuPlus() { return std::string(POMU_BINARY_DIR) + "/app/pomu-plus"; }
inline std::string pomuStages() { return std::string(POMU_BINARY_DIR) + "/tools/pomu-stages"; }

/// Writes a replay that taps the title at frames 100 and 200 (past its
/// splash): the menu and its stage grid from then on.
inline void writeTitleTaps(const std::string& path) {
    std::ofstream replay(path);
    for (int frame : {100, 200})
        replay << "{\"frame\":" << frame << ",\"touch\":\"began\",\"x\":320,\"y\":500}\n"
               << "{\"frame\":" << frame + 1 << ",\"touch\":\"ended\",\"x\":320,\"y\":500}\n";
}

/// The lines of a trace file, parsed.
inline std::vector<Json::Value> readTrace(const std::string& path) {
    std::vector<Json::Value> events;
    std::istringstream in(readText(path));
    std::string line;
    Json::CharReaderBuilder builder;
    while (std::getline(in, line)) {
        Json::Value v;
        std::string errors;
        std::istringstream one(line);
        if (Json::parseFromStream(builder, one, &v, &errors)) events.push_back(v);
    }
    return events;
}

/// The events of one kind, in order.
inline std::vector<Json::Value> eventsOf(const std::vector<Json::Value>& trace, const std::string& kind) {
    std::vector<Json::Value> out;
    for (const Json::Value& e : trace)
        if (e["event"].asString() == kind) out.push_back(e);
    return out;
}

/// The game's own events (attempts, drops, ends, countdowns, points) as
/// compact text, to compare two runs of the same game.
inline std::vector<std::string> gameEvents(const std::vector<Json::Value>& trace) {
    Json::StreamWriterBuilder compact;
    compact["indentation"] = "";
    std::vector<std::string> out;
    for (const Json::Value& e : trace) {
        const std::string kind = e["event"].asString();
        if (kind == "attempt" || kind == "drop" || kind == "gameover" || kind == "countdown" || kind == "points")
            out.push_back(Json::writeString(compact, e));
    }
    return out;
}

/// The cleared-stage list of a data directory's save file.
inline std::vector<int> clearedStages(const std::string& dataDir) {
    std::vector<int> stages;
    engine::ValueMap save = engine::readValueMapFile(dataDir + "/saveData.db");
    for (const engine::Value& v : save["dataStage"].asVector()) stages.push_back(v.asInt());
    return stages;
}

}  // namespace programrun
