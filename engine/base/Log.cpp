// Debug lines: formatted once, then copied to standard error and to the
// calling thread's sinks.

#include "engine/base/Log.h"

#include <cstdarg>
#include <cstdio>
#include <mutex>
#include <utility>
#include <vector>

namespace engine {

namespace {

struct ThreadLog {
    std::vector<std::pair<int, LogSink>> sinks;
    int nextId = 1;
    bool toStderr = true;
};

ThreadLog& threadLog() {
    thread_local ThreadLog log;
    return log;
}

/// Keeps lines written by different threads from interleaving on stderr.
std::mutex& stderrMutex() {
    static std::mutex mutex;
    return mutex;
}

}  // namespace

void logText(const std::string& line) {
    ThreadLog& log = threadLog();
    if (log.toStderr) {
        std::lock_guard<std::mutex> lock(stderrMutex());
        std::fwrite(line.data(), 1, line.size(), stderr);
        std::fputc('\n', stderr);
    }
    // A copy, so a sink may add or remove sinks (or log) while it runs.
    std::vector<std::pair<int, LogSink>> sinks = log.sinks;
    for (auto& [id, sink] : sinks) sink(line);
}

void logLine(const char* format, ...) {
    va_list args;
    va_start(args, format);
    va_list again;
    va_copy(again, args);
    char small[512];
    int needed = std::vsnprintf(small, sizeof small, format, args);
    va_end(args);
    std::string line;
    if (needed < 0) {
        line = format;  // a broken format: show it as it stands
    } else if (static_cast<size_t>(needed) < sizeof small) {
        line.assign(small, static_cast<size_t>(needed));
    } else {
        line.resize(static_cast<size_t>(needed) + 1);
        std::vsnprintf(line.data(), line.size(), format, again);
        line.resize(static_cast<size_t>(needed));
    }
    va_end(again);
    logText(line);
}

int addLogSink(LogSink sink) {
    ThreadLog& log = threadLog();
    int id = log.nextId++;
    log.sinks.emplace_back(id, std::move(sink));
    return id;
}

void removeLogSink(int id) {
    auto& sinks = threadLog().sinks;
    for (auto it = sinks.begin(); it != sinks.end(); ++it) {
        if (it->first == id) {
            sinks.erase(it);
            return;
        }
    }
}

void setLogToStderr(bool on) { threadLog().toStderr = on; }

}  // namespace engine
