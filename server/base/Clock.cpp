/*
 * Reads the system clock in microseconds, adds a process-wide shift, and turns moments into UTC
 * dates and text with std::chrono's calendar. Milliseconds are derived from the microsecond
 * reading, so both follow the same shift. The date functions depend on their arguments alone, not
 * on the clock.
 */
#include "base/Clock.h"

#include <atomic>
#include <chrono>
#include <cstdio>

namespace stageserver {

namespace {

/// What the test clock adds to the system's, in microseconds (0: the real clock).
std::atomic<int64_t> clockShift{0};

int64_t systemMicros() {
    using namespace std::chrono;
    return duration_cast<microseconds>(system_clock::now().time_since_epoch()).count();
}

}  // namespace

int64_t nowMillis() { return nowMicros() / 1000; }

int64_t nowMicros() { return systemMicros() + clockShift.load(std::memory_order_relaxed); }

// The shift is measured against the unshifted system clock, so a second call replaces the first
// instead of adding to it.
void startClockAt(int64_t startMillis) { clockShift.store(startMillis * 1000 - systemMicros()); }

namespace {

std::chrono::year_month_day dateOf(int64_t millis) {
    using namespace std::chrono;
    // floor, unlike a truncating cast, puts moments before 1970 on the right day: -1 ms falls on
    // 1969-12-31.
    return year_month_day(floor<days>(sys_time<milliseconds>(milliseconds(millis))));
}

}  // namespace

std::string utcDay(int64_t millis) {
    const auto date = dateOf(millis);
    char text[16];
    std::snprintf(text, sizeof text, "%04d-%02u-%02u", int(date.year()), unsigned(date.month()), unsigned(date.day()));
    return text;
}

std::string utcTimestamp(int64_t millis) {
    using namespace std::chrono;
    const auto date = dateOf(millis);
    // % keeps the sign of a negative `millis`, so a day is added: -1 gives 86399999, printed as
    // 23:59:59.999.
    const int64_t ofDay = ((millis % 86400000) + 86400000) % 86400000;
    char text[40];
    std::snprintf(text, sizeof text, "%04d-%02u-%02uT%02d:%02d:%02d.%03dZ", int(date.year()), unsigned(date.month()),
                  unsigned(date.day()), int(ofDay / 3600000), int(ofDay / 60000 % 60), int(ofDay / 1000 % 60),
                  int(ofDay % 1000));
    return text;
}

std::optional<int64_t> dayNumber(const std::string& day) {
    using namespace std::chrono;
    if (day.size() != 10 || day[4] != '-' || day[7] != '-') return std::nullopt;
    // stoi below would also take signs and leading spaces, so only digits may pass.
    for (size_t i : {0, 1, 2, 3, 5, 6, 8, 9})
        if (day[i] < '0' || day[i] > '9') return std::nullopt;
    const year_month_day date{year(std::stoi(day.substr(0, 4))), month(unsigned(std::stoi(day.substr(5, 2)))),
                              std::chrono::day(unsigned(std::stoi(day.substr(8, 2))))};
    // Turns down dates the calendar lacks, such as 2023-02-29.
    if (!date.ok()) return std::nullopt;
    return sys_days(date).time_since_epoch().count();
}

}  // namespace stageserver
