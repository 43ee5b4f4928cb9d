#pragma once
// Helpers shared by the fuzz targets: quiet logging, a private scratch folder
// (also as the writable folder) and a check that stops the run loudly when a
// parser breaks its own promise.

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <unistd.h>
#include <vector>

#include "engine/base/Log.h"
#include "engine/io/FileUtils.h"

namespace fuzz {

/// The input bytes as a string (embedded zero bytes kept).
inline std::string text(const uint8_t* data, size_t size) {
    return std::string(reinterpret_cast<const char*>(data), size);
}

/// The input as a command line: the arguments between zero bytes.
inline std::vector<std::string> arguments(const uint8_t* data, size_t size) {
    const std::string input = text(data, size);
    std::vector<std::string> args;
    size_t start = 0;
    for (size_t i = 0; i <= input.size(); ++i) {
        if (i == input.size() || input[i] == '\0') {
            args.push_back(input.substr(start, i - start));
            start = i + 1;
        }
    }
    return args;
}

/// Turns off the standard-error copy of the log: parsers log every fault, which
/// would drown the fuzzer's own output.
inline void quietLog() {
    static const bool once = [] {
        engine::setLogToStderr(false);
        return true;
    }();
    (void)once;
}

/// A folder of this process's own under the system temporary folder, created
/// once and removed at exit.
inline const std::string& scratchDir() {
    static const std::string dir = [] {
        const std::filesystem::path path =
            std::filesystem::temp_directory_path() / ("pomu-fuzz-" + std::to_string(::getpid()));
        std::filesystem::create_directories(path);
        std::atexit([] {
            std::error_code ec;
            std::filesystem::remove_all(
                std::filesystem::temp_directory_path() / ("pomu-fuzz-" + std::to_string(::getpid())), ec);
        });
        return path.string() + "/";
    }();
    return dir;
}

/// Makes the scratch folder the writable folder (save data, stored settings),
/// with writes that skip the flush to disk: the data is thrown away. Once per process.
inline void writeInScratch() {
    static const bool once = [] {
        engine::FileUtils::setDurableWrites(false);
        engine::FileUtils::instance().setWritablePath(scratchDir());
        return true;
    }();
    (void)once;
}

/// Aborts with `what` when `condition` fails, so the fuzzer records the input.
inline void require(bool condition, const char* what) {
    if (condition) return;
    std::fprintf(stderr, "fuzz check failed: %s\n", what);
    std::abort();
}

}  // namespace fuzz
