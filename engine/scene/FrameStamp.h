#pragma once
// Private to the scene module: which frame the calling thread's director is in,
// so that timers and actions started during a frame wait for the next one.

#include <cstdint>

namespace engine::framestamp {

struct State {
    uint64_t framesStarted = 0;  ///< frames begun on this thread
    bool inFrame = false;        ///< true while the director runs a frame
};

/// The calling thread's state (defined in Director.cpp).
State& state();

/// The stamp to give a timer or action started now.
inline uint64_t now() { return state().framesStarted; }

/// True when something stamped `stamp` may advance now: always outside a frame
/// (a caller ticking nodes by hand), and inside one only if it was started
/// before the frame began.
inline bool mayAdvance(uint64_t stamp) {
    const State& s = state();
    return !s.inFrame || stamp < s.framesStarted;
}

}  // namespace engine::framestamp
