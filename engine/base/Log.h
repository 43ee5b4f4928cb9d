#pragma once
// The log: every line goes to every registered sink (the trace). On standard
// error a normal run shows only warnings and errors (logLine, logText); debug
// lines (logDebug, debugText) join them once verbose logging is on.

#include <cstddef>
#include <functional>
#include <string>
#include <string_view>

namespace engine {

/// Writes one warning or error line (printf-style format). Safe from any thread.
void logLine(const char* format, ...) __attribute__((format(printf, 1, 2)));
/// Writes one warning or error line as it stands. Safe from any thread.
void logText(const std::string& line);
/// Writes one debug line (printf-style format): to the sinks, and to standard
/// error only while verbose logging is on. Safe from any thread.
void logDebug(const char* format, ...) __attribute__((format(printf, 1, 2)));
/// Writes one debug line as it stands (see logDebug). Safe from any thread.
void debugText(const std::string& line);
/// Turns verbose logging on or off for the whole process (off by default).
void setVerboseLog(bool on);

/// `bytes` made safe to show on a terminal: control characters (C0, DEL and
/// C1) and bytes that are not well-formed UTF-8 become "\xNN"; the rest,
/// UTF-8 text included, stays as it is.
std::string escapeControlBytes(std::string_view bytes);
/// Outside text for one log line: at most its first `maxBytes` bytes,
/// escaped as above, "..." when it was cut, and its whole size named:
/// "[1,2] (5 bytes)", "[1,1,1... (3145728 bytes)".
std::string logExcerpt(std::string_view bytes, size_t maxBytes);

/// Receives every log line written on the thread that registered it.
using LogSink = std::function<void(const std::string& line)>;
/// Registers a sink for lines written on the calling thread; returns its id.
int addLogSink(LogSink sink);
/// Removes a sink registered on the calling thread.
void removeLogSink(int id);
/// Turns the standard-error copy on or off for the calling thread (on by default).
void setLogToStderr(bool on);

}  // namespace engine
