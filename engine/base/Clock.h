#pragma once
// Time sources. The game asks this clock for "now" instead of the system so
// that headless runs can set and advance time.

#include <cstdint>

namespace engine {

/// A monotonic clock and a wall clock.
class Clock {
public:
    virtual ~Clock() = default;
    /// Seconds since an arbitrary fixed point; never goes backwards.
    virtual double monotonicSeconds() const = 0;
    /// Seconds since 1970-01-01 UTC (may jump when set).
    virtual double wallSeconds() const = 0;
    /// Whole seconds since 1970 (wallSeconds truncated).
    int64_t wallSecondsWhole() const { return static_cast<int64_t>(wallSeconds()); }
};

/// The system clocks.
class SystemClock final : public Clock {
public:
    double monotonicSeconds() const override;
    double wallSeconds() const override;
};

/// A clock that only moves when told to: headless runs advance it one frame
/// interval per frame; tests set or move the wall clock directly.
class VirtualClock final : public Clock {
public:
    explicit VirtualClock(double wallStart = 1'700'000'000.0) : wall_(wallStart) {}
    double monotonicSeconds() const override { return mono_; }
    double wallSeconds() const override { return wall_; }
    /// Moves both clocks forward by `seconds` (>= 0).
    void advance(double seconds);
    /// Sets the wall clock (the monotonic clock is untouched).
    void setWall(double secondsSince1970) { wall_ = secondsSince1970; }
    /// Moves only the wall clock, forwards or backwards.
    void shiftWall(double seconds) { wall_ += seconds; }

private:
    double mono_ = 0, wall_;
};

/// The clock of the calling thread's engine (the system clock unless a
/// platform installed another).
Clock& currentClock();
/// Installs `clock` for the calling thread; nullptr restores the system clock.
/// The caller keeps ownership and must outlive its use.
void setCurrentClock(Clock* clock);

}  // namespace engine
