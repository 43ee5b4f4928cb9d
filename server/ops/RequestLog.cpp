#include "ops/RequestLog.h"

#include <condition_variable>
#include <mutex>
#include <thread>

#include "base/Clock.h"
#include "ops/JsonText.h"

namespace stageserver {
namespace {

/// Lines waiting for the writer thread, which writes each batch with one call.
class LineWriter {
public:
    ~LineWriter() {
        {
            std::lock_guard lock(pendingMutex_);
            stopping_ = true;
        }
        wake_.notify_all();
        if (thread_.joinable()) thread_.join();
    }

    void queue(const std::string& line) {
        std::unique_lock lock(pendingMutex_);
        if (!output_) return;
        room_.wait(lock, [this] { return pending_.size() < kMostWaiting; });
        pending_ += line;
        pending_ += '\n';
        if (!thread_.joinable()) thread_ = std::thread([this] { run(); });
        if (idle_) wake_.notify_one();
    }

    /// Writes `line` after everything queued, before returning; then switches to `next` when given.
    void writeNow(const std::string& line, std::FILE* const* next = nullptr) {
        std::unique_lock lock(pendingMutex_);
        // Taken while the queue is held: the writer holds it from taking a batch until that batch is out.
        std::lock_guard out(outputMutex_);
        std::string batch;
        batch.swap(pending_);
        if (!line.empty()) batch += line + '\n';
        write(batch);
        if (next) output_ = *next;
        room_.notify_all();
    }

private:
    static constexpr size_t kMostWaiting = 8 << 20;
    static constexpr std::chrono::milliseconds kGather{2};

    void run() {
        std::string batch;
        for (;;) {
            std::unique_lock lock(pendingMutex_);
            idle_ = true;
            wake_.wait(lock, [this] { return stopping_ || !pending_.empty(); });
            idle_ = false;
            if (pending_.empty()) return;  // stopping, with nothing left
            batch.clear();
            batch.swap(pending_);
            {
                std::lock_guard out(outputMutex_);
                lock.unlock();
                room_.notify_all();
                write(batch);
            }
            // Lines gather for a moment before the next write: under load one
            // write takes many, and the threads that queue them rarely wake this one.
            std::this_thread::sleep_for(kGather);
        }
    }

    /// Called with outputMutex_ held.
    void write(const std::string& text) {
        if (!output_ || text.empty()) return;
        std::fwrite(text.data(), 1, text.size(), output_);
        std::fflush(output_);
    }

    std::mutex pendingMutex_, outputMutex_;
    std::condition_variable wake_, room_;
    std::string pending_;
    std::FILE* output_ = stdout;
    bool idle_ = false, stopping_ = false;
    std::thread thread_;
};

LineWriter& writer() {
    static LineWriter lines;
    return lines;
}

/// utcTimestamp(millis), formatted afresh only when the second changes.
const std::string& timestamp(int64_t millis) {
    thread_local int64_t second = INT64_MIN;
    thread_local std::string text;
    if (millis / 1000 != second || text.size() < 5) {
        second = millis / 1000;
        text = utcTimestamp(millis);
        return text;
    }
    const int ms = int(((millis % 1000) + 1000) % 1000);
    char* digits = text.data() + text.size() - 4;  // "…SS.mmmZ"
    digits[0] = char('0' + ms / 100);
    digits[1] = char('0' + ms / 10 % 10);
    digits[2] = char('0' + ms % 10);
    return text;
}

void appendField(std::string& line, const char* name, std::string_view value) {
    line += name;
    appendJsonString(line, value, JsonUnicode::Escaped);
}

}  // namespace

void setLogOutput(std::FILE* out) { writer().writeNow("", &out); }

void appendRequestLine(std::string& line, const LoggedRequest& r, int64_t millis) {
    line += "{\"bytes\":";
    appendJsonNumber(line, int64_t(r.bytes));
    appendField(line, ",\"client\":", r.client);
    appendField(line, ",\"method\":", r.method);
    // Milliseconds to the microsecond.
    const int64_t micros = std::max<int64_t>(0, int64_t(r.seconds * 1e6));
    line += ",\"ms\":";
    appendJsonNumber(line, micros / 1000);
    line += '.';
    char fraction[4] = {char('0' + micros / 100 % 10), char('0' + micros / 10 % 10), char('0' + micros % 10), 0};
    for (int last = 2; last > 0 && fraction[last] == '0'; --last) fraction[last] = 0;
    line += fraction;
    appendField(line, ",\"path\":", r.path);
    appendField(line, ",\"route\":", r.route);
    line += ",\"status\":";
    appendJsonNumber(line, r.status);
    appendField(line, ",\"time\":", timestamp(millis));
    line += '}';
}

void logRequest(const LoggedRequest& r) {
    thread_local std::string line;  // its room is kept from one request to the next
    line.clear();
    appendRequestLine(line, r, nowMillis());
    writer().queue(line);
}

void logEvent(const std::string& event, const std::string& message) {
    std::string line = "{";
    appendField(line, "\"event\":", event);
    appendField(line, ",\"message\":", message);
    appendField(line, ",\"time\":", utcTimestamp(nowMillis()));
    line += '}';
    writer().writeNow(line);
}

}  // namespace stageserver
