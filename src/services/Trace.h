#pragma once
// Structured trace of what the game asks of the outside world (host calls,
// sound, energy points, alerts). The desktop program's --trace option installs
// a sink that writes one JSON line per event; without a sink nothing happens.

#include <functional>

#include <json/value.h>

namespace trace {

/// Installs the calling thread's sink (an empty function removes it).
void setSink(std::function<void(const Json::Value&)> sink);
/// Hands one event to the calling thread's sink; does nothing without one.
void emit(const Json::Value& event);
/// True when the calling thread has a sink.
bool enabled();

}  // namespace trace
