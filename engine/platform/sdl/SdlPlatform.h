#pragma once
// The platform of an SDL window: its canvas, its input, the real clock. The
// desktop's window (createSdlPlatform) is this class; the browser's platform
// builds on it with the page's frame loop and the browser's own keys.

#include <SDL.h>

#include <memory>
#include <optional>
#include <vector>

#include "engine/platform/Platform.h"
#include "engine/platform/sdl/SdlGamepads.h"
#include "engine/platform/sdl/SdlInput.h"
#include "engine/platform/sdl/WindowCanvas.h"

namespace engine {

/// The subsystems an SDL platform starts and stops.
constexpr Uint32 kSdlPlatformSubsystems = SDL_INIT_VIDEO | SDL_INIT_EVENTS;

/// Starts the subsystems (touches as finger events only, no mouse events made
/// from them); false, with a log line of `failure` and SDL's reason, when
/// they do not start.
bool startSdlVideo(const char* failure);

/// Opens a window with `flags` and its renderer of the `kind` asked for (the
/// other kind when that one cannot be made); the subsystems must be started.
/// False (with a log line, and the subsystems stopped again) when either fails.
bool openSdlWindow(const char* title, SDL_Rect place, Uint32 flags, WindowRenderer kind, SDL_Window*& window,
                   SDL_Renderer*& renderer);

class SdlPlatform : public Platform {
public:
    /// Takes ownership of the window and its renderer. With `skipsUnchangedFrames`
    /// a frame that would draw what the window shows already is not drawn (see
    /// showsLastFrame); the window tells when it must be drawn again. With
    /// `fitsFrame` the framed window is kept inside the display's usable area.
    /// With `keepsFrames` the last presented frame can be read (readFrame).
    SdlPlatform(SDL_Window* window, SDL_Renderer* renderer, bool skipsUnchangedFrames = false,
                bool fitsFrame = false, bool keepsFrames = true);
    /// Closes the window and stops the subsystems.
    ~SdlPlatform() override;

    Size frameSize() const override { return canvas_->pixelSize(); }
    float pixelRatio() const override;
    void setDesignSize(Size design) override;
    /// Resizes the window (the frame is in pixels, the window in points).
    void setFrameSize(Size frame) override;
    std::optional<Rect> windowPlacement() const override;
    void raiseWindow() override;
    void setTextInput(bool on) override;
    void setWindowTitle(const std::string& title) override;
    /// The window's events and the injected ones; a size change fits the
    /// canvas to the window and reports a Resize.
    std::vector<InputEvent> pollEvents() override;
    void injectEvent(const InputEvent& event) override { injected_.push_back(event); }
    Canvas* canvas() override { return canvas_.get(); }
    void present() override;
    bool showsLastFrame() const override { return frameKept_; }
    std::vector<uint8_t> readFrame() override { return canvas_->readPixels(); }
    bool isHeadless() const override { return false; }
    /// Waits on a fixed grid of `interval`; the first call opens the sound device.
    void waitForNextFrame(double interval) override;

protected:
    SDL_Window* window() const { return window_; }

private:
    /// F11, or Enter with Alt held, pressed or released: the window's own keys.
    static bool isFullScreenKey(const SDL_Event& event);
    bool isFullScreen() const { return (SDL_GetWindowFlags(window_) & SDL_WINDOW_FULLSCREEN) != 0; }
    /// Full screen at the desktop's resolution, or back to the window.
    void toggleFullScreen();
    /// Remembers where the window sits while it is not full screen.
    void notePlacement();
    /// Where the window sits now (see windowPlacement).
    Rect currentPlacement() const;
    /// Once the window manager has put its frame around the window: moves and
    /// shrinks the window so that all of it lies in the display's usable area.
    void fitFrame();

    SDL_Window* window_;
    Rect placement_;
    std::unique_ptr<WindowCanvas> canvas_;
    SdlInput input_;
    /// Started once the first frame is shown: nothing before it reads them,
    /// and the controllers plugged in are reported as added then.
    std::unique_ptr<SdlGamepads> gamepads_;
    std::vector<InputEvent> injected_;
    Uint64 frameStart_ = 0;
    bool started_ = false;
    bool skipsUnchangedFrames_;
    bool frameKept_ = false;  // see showsLastFrame
    /// Frames left in which fitFrame waits for the window manager's frame (0: done).
    int fitFramesLeft_ = 0;
};

}  // namespace engine
