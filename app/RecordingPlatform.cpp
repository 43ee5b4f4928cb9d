// Writing the delivered input as replay lines.

#include "RecordingPlatform.h"

#include <cmath>

#include "ReplayScript.h"
#include "engine/base/Clock.h"
#include "engine/scene/Director.h"

// Hands on the input of the wrapped platform unchanged and writes it to the stream as replay lines
// stamped with the director's frame count. Each poll first compares the clock with the one a
// replay would show, then writes the events, so a clock line precedes the input of its frame.
// Between polls it remembers the finger being followed and the replay's wall time at frame zero,
// which starts at the headless default.
RecordingPlatform::RecordingPlatform(std::unique_ptr<engine::Platform> inner, std::ofstream& out)
    : inner_(std::move(inner)), out_(out),
      replayWallAtFrameZero_(engine::HeadlessPlatformOptions{}.wallClockStart) {}

std::vector<engine::InputEvent> RecordingPlatform::pollEvents() {
    std::vector<engine::InputEvent> events = inner_->pollEvents();
    const uint64_t frame = engine::Director::instance().frameCount();
    keepClockInStep(frame);
    for (size_t i = 0; i < events.size(); ++i) {
        if (events[i].kind == engine::InputEvent::Kind::Key) {
            // A press whose release follows next in the same frame is one tap line.
            const engine::InputEvent& e = events[i];
            // Only neighbours with the same key and pad are joined: press A, press B, release A,
            // release B in one frame stay four lines.
            bool tap = !e.released && i + 1 < events.size() && events[i + 1].kind == e.kind &&
                       events[i + 1].key == e.key && events[i + 1].pad == e.pad && events[i + 1].released;
            recordKey(frame, e, tap);
            // The release is already part of the tap line.
            if (tap) ++i;
            continue;
        }
        record(frame, events[i]);
    }
    // Flushed at every poll, so a run that is killed keeps the lines written so far.
    out_.flush();
    return events;
}

void RecordingPlatform::keepClockInStep(uint64_t frame) {
    const double interval = engine::Director::instance().animationInterval();
    const double replayWall = replayWallAtFrameZero_ + static_cast<double>(frame) * interval;
    const double ahead = engine::currentClock().wallSeconds() - replayWall;
    // Smaller drift is left to add up, in either direction, until it reaches a second.
    if (std::fabs(ahead) < 1.0) return;
    ReplayEvent event;
    event.frame = frame;
    event.kind = ReplayEvent::Kind::Clock;
    event.seconds = ahead;
    out_ << replayLine(event) << '\n';
    // The line holds a step, not a time, so the base moves by the same step. At 60 frames a
    // second, frame 600 expects base + 10 s; a clock at base + 15 s writes 5, and the next frame
    // finds no difference.
    replayWallAtFrameZero_ += ahead;
}

void RecordingPlatform::record(uint64_t frame, const engine::InputEvent& input) {
    ReplayEvent event;
    event.frame = frame;
    switch (input.kind) {
        case engine::InputEvent::Kind::Touch:
            if (input.phase == engine::TouchPhase::Began) {
                // One finger is followed at a time: a second touch is dropped, with its moves and
                // its end, until the first one ends.
                if (finger_ >= 0) return;
                finger_ = input.touchId;
            } else if (input.touchId != finger_) {
                return;
            }
            event.kind = ReplayEvent::Kind::Touch;
            event.location = input.location;
            // A cancelled touch ends the finger's touch in the replay too.
            event.phase = input.phase == engine::TouchPhase::Cancelled ? engine::TouchPhase::Ended : input.phase;
            if (event.phase == engine::TouchPhase::Ended) finger_ = -1;
            break;
        case engine::InputEvent::Kind::Key: recordKey(frame, input, false); return;
        case engine::InputEvent::Kind::Background: event.kind = ReplayEvent::Kind::Background; break;
        case engine::InputEvent::Kind::Foreground: event.kind = ReplayEvent::Kind::Foreground; break;
        case engine::InputEvent::Kind::Quit: event.kind = ReplayEvent::Kind::Quit; break;
        case engine::InputEvent::Kind::Resize: return;  // a replay plays on the frame its run is given
        case engine::InputEvent::Kind::Wheel: return;   // replays hold touches and keys
        case engine::InputEvent::Kind::Text:
            event.kind = ReplayEvent::Kind::Text;
            event.text = input.text;
            break;
    }
    out_ << replayLine(event) << '\n';
}

void RecordingPlatform::recordKey(uint64_t frame, const engine::InputEvent& input, bool tap) {
    // A key without a known code leaves no line.
    if (input.key == engine::KeyCode::Unknown) return;
    ReplayEvent event;
    event.frame = frame;
    event.kind = ReplayEvent::Kind::Key;
    event.key = input.key;
    event.button = input.pad;
    event.press = tap ? ReplayEvent::Press::Tap : input.released ? ReplayEvent::Press::Released : ReplayEvent::Press::Pressed;
    out_ << replayLine(event) << '\n';
}
