/*
 * Keeps one sink per thread, so events reach only the sink of the thread that emits them.
 */
#include "services/Trace.h"

#include <utility>

namespace trace {
namespace {
thread_local std::function<void(const Json::Value&)> tSink;
}

void setSink(std::function<void(const Json::Value&)> sink) { tSink = std::move(sink); }

void emit(const Json::Value& event) {
    if (tSink) tSink(event);
}

bool enabled() { return static_cast<bool>(tSink); }

}  // namespace trace
