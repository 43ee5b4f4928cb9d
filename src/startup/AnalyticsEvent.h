#pragma once
// One analytics event as the hosts record it: a JSON object on one line.

#include <string>

/// The event as one line of compact JSON (UTF-8 kept as it is, no line
/// break): "category", "action", "label", "value", and "time" (wall-clock
/// seconds) when `withTime`.
std::string analyticsEventLine(const std::string& category, const std::string& action, const std::string& label,
                               int value, bool withTime);
