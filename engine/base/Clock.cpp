// The system clocks, the virtual clock and the per-thread choice between them.

#include "engine/base/Clock.h"

#include <chrono>

namespace engine {

double SystemClock::monotonicSeconds() const {
    using namespace std::chrono;
    return duration<double>(steady_clock::now().time_since_epoch()).count();
}

double SystemClock::wallSeconds() const {
    using namespace std::chrono;
    return duration<double>(system_clock::now().time_since_epoch()).count();
}

void VirtualClock::advance(double seconds) {
    if (!(seconds > 0)) return;  // never backwards (and NaN is ignored)
    mono_ += seconds;
    wall_ += seconds;
}

namespace {

SystemClock& systemClock() {
    static SystemClock clock;  // stateless, so one for every thread
    return clock;
}

Clock*& installedClock() {
    thread_local Clock* clock = nullptr;
    return clock;
}

}  // namespace

Clock& currentClock() {
    if (Clock* clock = installedClock()) return *clock;
    return systemClock();
}

void setCurrentClock(Clock* clock) { installedClock() = clock; }

}  // namespace engine
