#pragma once
// The server's notion of time: milliseconds since 1970 in UTC, the UTC day of
// a moment, and the text forms replies carry.

#include <cstdint>
#include <optional>
#include <string>

namespace stageserver {

/// Milliseconds since 1970-01-01T00:00:00Z (on the test clock when one is set).
int64_t nowMillis();

/// Microseconds since 1970, for ordering arrivals finer than a millisecond.
int64_t nowMicros();

/// For tests only: from now on the clock reads `startMillis` and runs on from
/// there at the real pace, so a test can play a day's end and the next day.
void startClockAt(int64_t startMillis);

/// "YYYY-MM-DD": the UTC day of `millis`.
std::string utcDay(int64_t millis);

/// "YYYY-MM-DDTHH:MM:SS.mmmZ" of `millis`.
std::string utcTimestamp(int64_t millis);

/// The days since 1970-01-01 of a "YYYY-MM-DD" text, or nullopt when it is not
/// a real date in that form.
std::optional<int64_t> dayNumber(const std::string& day);

}  // namespace stageserver
