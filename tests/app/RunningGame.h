#pragma once
// A game running beside a test with its link socket: the runtime folder the
// programs a test starts share, and the socket once the game listens on it.

#include <sys/stat.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <thread>

#include "BackgroundProgram.h"
#include "ProgramRun.h"

/// The runtime folder of the programs a test starts, so that their sockets
/// are found and do not meet those of other runs.
struct RuntimeFolder {
    RuntimeFolder() {
        chmod(dir.path.c_str(), 0700);
        setenv("XDG_RUNTIME_DIR", dir.path.c_str(), 1);
    }
    ~RuntimeFolder() { unsetenv("XDG_RUNTIME_DIR"); }
    programrun::TempDir dir;
};

/// The socket of the game running in `runtime` once it listens (it does so
/// once it holds its folder); "" when it ended or `deadline` passed first.
inline std::string socketOnceListening(const RuntimeFolder& runtime, programrun::BackgroundProgram& game,
                                       std::chrono::steady_clock::time_point deadline) {
    const std::filesystem::path sockets = runtime.dir.path / "pomu-plus";
    auto listening = [&] { return std::filesystem::exists(sockets) && !std::filesystem::is_empty(sockets); };
    while (!listening() && game.running() && std::chrono::steady_clock::now() < deadline)
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    return listening() ? std::filesystem::directory_iterator(sockets)->path().string() : "";
}

