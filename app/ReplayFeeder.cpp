// Feeding replay events.

#include "ReplayFeeder.h"

#include <thread>

#include "engine/base/Log.h"
#include "engine/platform/Platform.h"
#include "startup/AppDelegate.h"

// Turns the events of a parsed script into injected input, clock shifts and link hand-overs. A
// single cursor, next_, moves only forward through the list, so the feeder applies no event twice.
// The leading clock lines of frame 0 go first, before start-up, and the frame-by-frame feed
// carries on where they stopped; a clock line behind another frame-0 event waits for that feed.
void ReplayFeeder::applyStartClock(engine::Platform& platform) {
    while (next_ < script_.events.size() && script_.events[next_].frame == 0 &&
           script_.events[next_].kind == ReplayEvent::Kind::Clock) {
        applyReplayEvent(script_.events[next_++], platform);
    }
}

void ReplayFeeder::feed(uint64_t frame, engine::Platform& platform) {
    // With <= instead of ==, events of frames passed over still go out: with events at 3 and 5, a
    // first feed(5) applies both, in script order. Stopping at the first later frame relies on
    // frames never decreasing.
    while (next_ < script_.events.size() && script_.events[next_].frame <= frame) {
        applyReplayEvent(script_.events[next_++], platform);
    }
}

void applyReplayEvent(const ReplayEvent& event, engine::Platform& platform) {
    engine::InputEvent input;
    switch (event.kind) {
        case ReplayEvent::Kind::Touch:
            input.kind = engine::InputEvent::Kind::Touch;
            input.phase = event.phase;
            input.location = event.location;
            platform.injectEvent(input);
            break;
        case ReplayEvent::Kind::Key:
            input.kind = engine::InputEvent::Kind::Key;
            input.key = event.key;
            input.pad = event.button;
            // A tap meets this test and the one below, so it injects a press and then its release.
            if (event.press != ReplayEvent::Press::Released) {
                input.released = false;
                platform.injectEvent(input);
            }
            if (event.press != ReplayEvent::Press::Pressed) {
                input.released = true;
                platform.injectEvent(input);
            }
            break;
        case ReplayEvent::Kind::Background:
            input.kind = engine::InputEvent::Kind::Background;
            platform.injectEvent(input);
            break;
        case ReplayEvent::Kind::Foreground:
            input.kind = engine::InputEvent::Kind::Foreground;
            platform.injectEvent(input);
            break;
        case ReplayEvent::Kind::Quit:
            input.kind = engine::InputEvent::Kind::Quit;
            platform.injectEvent(input);
            break;
        case ReplayEvent::Kind::Text:
            input.kind = engine::InputEvent::Kind::Text;
            input.text = event.text;
            platform.injectEvent(input);
            break;
        case ReplayEvent::Kind::Clock:
            if (engine::VirtualClock* clock = platform.virtualClock()) {
                clock->shiftWall(event.seconds);
            } else {
                engine::logLine("replay: a clock line at frame %llu needs --headless; skipped",
                                static_cast<unsigned long long>(event.frame));
            }
            break;
        case ReplayEvent::Kind::Link: {
            // The host hands links over from a thread of its own.
            std::thread host([text = event.link] { AppDelegate::handOver(text); });
            // Joining here means the hand-over call has returned before the next event is applied,
            // so script order holds across threads.
            host.join();
            break;
        }
    }
}
