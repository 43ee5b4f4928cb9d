#pragma once
// Debug log: every line goes to standard error and to every registered sink.

#include <functional>
#include <string>

namespace engine {

/// Writes one debug line (printf-style format). Safe from any thread.
void logLine(const char* format, ...) __attribute__((format(printf, 1, 2)));
/// Writes one debug line as it stands. Safe from any thread.
void logText(const std::string& line);

/// Receives every log line written on the thread that registered it.
using LogSink = std::function<void(const std::string& line)>;
/// Registers a sink for lines written on the calling thread; returns its id.
int addLogSink(LogSink sink);
/// Removes a sink registered on the calling thread.
void removeLogSink(int id);
/// Turns the standard-error copy on or off for the calling thread (on by default).
void setLogToStderr(bool on);

}  // namespace engine
