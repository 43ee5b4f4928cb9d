#include "ops/RequestLog.h"

#include <json/value.h>
#include <json/writer.h>

#include <cstdio>
#include <memory>
#include <mutex>
#include <sstream>

#include "base/Clock.h"

namespace stageserver {
namespace {

std::FILE* output = stdout;

void writeLine(const Json::Value& line) {
    static const std::unique_ptr<Json::StreamWriter> writer = [] {
        Json::StreamWriterBuilder builder;
        builder["indentation"] = "";
        builder["emitUTF8"] = false;  // any byte a client sent is escaped
        return std::unique_ptr<Json::StreamWriter>(builder.newStreamWriter());
    }();
    static std::mutex mutex;
    std::ostringstream text;
    std::lock_guard lock(mutex);
    if (!output) return;
    writer->write(line, &text);
    text << '\n';
    const std::string s = text.str();
    std::fwrite(s.data(), 1, s.size(), output);
    std::fflush(output);
}

}  // namespace

void setLogOutput(std::FILE* out) { output = out; }

void logRequest(const LoggedRequest& r) {
    Json::Value line(Json::objectValue);
    line["time"] = utcTimestamp(nowMillis());
    line["client"] = r.client;
    line["method"] = r.method;
    line["route"] = r.route;
    line["path"] = r.path;
    line["status"] = r.status;
    line["bytes"] = Json::UInt64(r.bytes);
    line["ms"] = double(int64_t(r.seconds * 1e6)) / 1000.0;
    writeLine(line);
}

void logEvent(const std::string& event, const std::string& message) {
    Json::Value line(Json::objectValue);
    line["time"] = utcTimestamp(nowMillis());
    line["event"] = event;
    line["message"] = message;
    writeLine(line);
}

}  // namespace stageserver
