// Log lines: formatted once, then copied to standard error (debug lines only
// when verbose) and to the calling thread's sinks.

#include "engine/base/Log.h"

#include <atomic>
#include <cstdarg>
#include <cstdio>
#include <mutex>
#include <string>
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

std::atomic<bool>& verbose() {
    static std::atomic<bool> on{false};
    return on;
}

/// Copies `line` to standard error (when `shown` and the thread allows it) and to the thread's sinks.
void writeLine(const std::string& line, bool shown) {
    ThreadLog& log = threadLog();
    if (shown && log.toStderr) {
        std::lock_guard<std::mutex> lock(stderrMutex());
        std::fwrite(line.data(), 1, line.size(), stderr);
        std::fputc('\n', stderr);
    }
    // A copy, so a sink may add or remove sinks (or log) while it runs.
    std::vector<std::pair<int, LogSink>> sinks = log.sinks;
    for (auto& [id, sink] : sinks) sink(line);
}

std::string formatLine(const char* format, va_list args) {
    va_list again;
    va_copy(again, args);
    char small[512];
    int needed = std::vsnprintf(small, sizeof small, format, args);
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
    return line;
}

}  // namespace

void logText(const std::string& line) { writeLine(line, true); }

void debugText(const std::string& line) { writeLine(line, verbose().load(std::memory_order_relaxed)); }

void setVerboseLog(bool on) { verbose().store(on, std::memory_order_relaxed); }

void logLine(const char* format, ...) {
    va_list args;
    va_start(args, format);
    const std::string line = formatLine(format, args);
    va_end(args);
    logText(line);
}

void logDebug(const char* format, ...) {
    va_list args;
    va_start(args, format);
    const std::string line = formatLine(format, args);
    va_end(args);
    debugText(line);
}

namespace {

/// The length of the well-formed UTF-8 sequence of two or more bytes that
/// starts `bytes` at `at`, or 0 when there is none there.
size_t utf8SequenceLength(std::string_view bytes, size_t at) {
    const auto byte = [&](size_t i) { return static_cast<unsigned char>(bytes[i]); };
    const unsigned char lead = byte(at);
    size_t length = 0;
    unsigned char low = 0x80, high = 0xBF;  // the range of the second byte
    if (lead >= 0xC2 && lead <= 0xDF) {
        length = 2;
    } else if (lead >= 0xE0 && lead <= 0xEF) {
        length = 3;
        if (lead == 0xE0) low = 0xA0;   // no overlong forms
        if (lead == 0xED) high = 0x9F;  // no surrogates
    } else if (lead >= 0xF0 && lead <= 0xF4) {
        length = 4;
        if (lead == 0xF0) low = 0x90;
        if (lead == 0xF4) high = 0x8F;  // nothing above U+10FFFF
    }
    if (length == 0 || at + length > bytes.size()) return 0;
    if (byte(at + 1) < low || byte(at + 1) > high) return 0;
    for (size_t i = 2; i < length; ++i)
        if (byte(at + i) < 0x80 || byte(at + i) > 0xBF) return 0;
    return length;
}

void appendEscaped(std::string& out, unsigned char c) {
    static const char* const hex = "0123456789abcdef";
    out += "\\x";
    out += hex[c >> 4];
    out += hex[c & 15];
}

}  // namespace

std::string escapeControlBytes(std::string_view bytes) {
    std::string out;
    out.reserve(bytes.size());
    for (size_t i = 0; i < bytes.size();) {
        const unsigned char c = static_cast<unsigned char>(bytes[i]);
        if (c < 0x80) {
            if (c < 0x20 || c == 0x7F)
                appendEscaped(out, c);
            else
                out += static_cast<char>(c);
            ++i;
            continue;
        }
        const size_t length = utf8SequenceLength(bytes, i);
        // U+0080 to U+009F, the C1 controls, are C2 80 to C2 9F.
        const bool c1 = length == 2 && c == 0xC2 && static_cast<unsigned char>(bytes[i + 1]) <= 0x9F;
        if (length == 0) {
            appendEscaped(out, c);
            ++i;
        } else if (c1) {
            appendEscaped(out, c);
            appendEscaped(out, static_cast<unsigned char>(bytes[i + 1]));
            i += 2;
        } else {
            out.append(bytes.substr(i, length));
            i += length;
        }
    }
    return out;
}

std::string logExcerpt(std::string_view bytes, size_t maxBytes) {
    const bool cut = bytes.size() > maxBytes;
    return escapeControlBytes(bytes.substr(0, maxBytes)) + (cut ? "..." : "") + " (" +
           std::to_string(bytes.size()) + " bytes)";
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
