#pragma once
// --record: a platform wrapper that writes the input the real platform
// delivers, in the replay format, so the run can be replayed headless.
//
// Touches of the first finger down are written (the game is played with one
// finger), every press and release of a key or gamepad button (a press and
// its release in one frame as one line), text typed, background and foreground. The wall
// clock is kept in step too: when the real clock has run ahead of the frames'
// own time (a slow frame, a suspended process) by a second or more, a "clock"
// line carries the difference. The first such line, at frame 0, carries the
// start time relative to the headless default start, so a replay without
// --clock starts at the recorded time.

#include <fstream>
#include <memory>
#include <string>

#include "engine/platform/Platform.h"

class RecordingPlatform : public engine::Platform {
public:
    /// Wraps `inner`; `out` must be open and outlive this platform.
    RecordingPlatform(std::unique_ptr<engine::Platform> inner, std::ofstream& out);

    engine::Size frameSize() const override { return inner_->frameSize(); }
    void setDesignSize(engine::Size design) override { inner_->setDesignSize(design); }
    void setFrameSize(engine::Size frame) override { inner_->setFrameSize(frame); }
    std::optional<engine::Rect> windowPlacement() const override { return inner_->windowPlacement(); }
    /// The inner platform's events, written as they pass.
    std::vector<engine::InputEvent> pollEvents() override;
    void injectEvent(const engine::InputEvent& event) override { inner_->injectEvent(event); }
    engine::Canvas* canvas() override { return inner_->canvas(); }
    void present() override { inner_->present(); }
    bool showsLastFrame() const override { return inner_->showsLastFrame(); }
    void waitForNextFrame(double interval) override { inner_->waitForNextFrame(interval); }
    std::vector<uint8_t> readFrame() override { return inner_->readFrame(); }
    bool isHeadless() const override { return inner_->isHeadless(); }
    engine::VirtualClock* virtualClock() override { return inner_->virtualClock(); }
    void setTextInput(bool on) override { inner_->setTextInput(on); }
    void setWindowTitle(const std::string& title) override { inner_->setWindowTitle(title); }

private:
    void keepClockInStep(uint64_t frame);
    void record(uint64_t frame, const engine::InputEvent& event);
    /// Writes a key line: a tap (`tap`), or the press or release `input` is.
    void recordKey(uint64_t frame, const engine::InputEvent& input, bool tap);

    std::unique_ptr<engine::Platform> inner_;
    std::ofstream& out_;
    /// The wall time a headless replay has reached at frame 0 (its start plus
    /// the clock lines written so far).
    double replayWallAtFrameZero_;
    /// The finger being written (-1 while none is down).
    int finger_ = -1;
};
