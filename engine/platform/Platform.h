#pragma once
// The platform under the director: a window or nothing, input, the canvas,
// the clock and the audio device. Three backends share this interface:
// createSdlPlatform (a real window), createHeadlessPlatform (no window, no
// audio device, an offscreen software canvas and a virtual clock) and, in the
// WebAssembly build, createBrowserPlatform (a page's canvas, frames driven by
// the browser).

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "engine/base/Clock.h"
#include "engine/base/Geometry.h"
#include "engine/event/Events.h"
#include "engine/platform/WindowRenderer.h"

namespace engine {

class Canvas;

/// Something that happened outside the game, in design coordinates.
struct InputEvent {
    enum class Kind { Touch, Key, Background, Foreground, Quit, Resize, Wheel, Text } kind = Kind::Touch;
    TouchPhase phase = TouchPhase::Began;
    int touchId = 0;
    Vec2 location;  ///< design coordinates (lower left origin)
    KeyCode key = KeyCode::Unknown;
    /// For a key that came from a gamepad: which input it was (None for the keyboard).
    PadButton pad = PadButton::None;
    bool released = true;
    Size frame;  ///< Resize: the frame's new size in pixels
    float wheelLines = 0;  ///< Wheel: lines turned, positive away from the player
    std::string text;      ///< Text: what was typed, UTF-8
};

/// The director's frame loop as a platform runs it.
struct FrameLoop {
    /// Runs one frame; false once the application has ended.
    std::function<bool()> step;
    /// The time between two frames, in seconds (read before every wait).
    std::function<double()> interval;
};

class Platform {
public:
    virtual ~Platform() = default;
    /// Runs frames until `loop.step` returns false. The default runs them in a
    /// loop with waitForNextFrame between two frames and returns at the end; a
    /// browser's loop is driven by the page and never returns to the caller.
    virtual void runFrameLoop(const FrameLoop& loop);
    /// The frame (window) size in pixels.
    virtual Size frameSize() const = 0;
    /// Pixels of the frame per point the player sees (a CSS pixel in a web
    /// page on a phone's dense screen); 1 where the two are the same.
    virtual float pixelRatio() const { return 1; }
    /// Asks for a frame of `frame` pixels. A window is resized (the window
    /// system may give it another size); a headless frame takes it at once.
    /// Either way the next pollEvents reports the size taken as a Resize event.
    virtual void setFrameSize(Size frame) = 0;
    /// Where the window last sat on the screen while it was not full screen, in
    /// screen points: the top-left corner of its frame (the window manager's
    /// title bar and borders included, the corner a new window is placed by)
    /// and the size of what it shows; nullopt without a window.
    virtual std::optional<Rect> windowPlacement() const = 0;
    /// Brings the window to the front of the screen, restored when it was
    /// minimised, and asks for the keyboard focus (nothing without a window).
    virtual void raiseWindow() {}
    /// Starts (true) or stops delivering typed text as Text events; off at
    /// first. Keys still arrive as Key events either way.
    virtual void setTextInput(bool /*on*/) {}
    /// Gives the window a new title (nothing without a window).
    virtual void setWindowTitle(const std::string& /*title*/) {}
    /// Tells the platform how design space maps to the frame (set by the director).
    virtual void setDesignSize(Size design) = 0;
    /// Collects what happened since the last call (window events, injected events).
    virtual std::vector<InputEvent> pollEvents() = 0;
    /// Queues an event as if it came from the device (replays and tests).
    virtual void injectEvent(const InputEvent& event) = 0;
    /// The canvas frames are drawn on, or nullptr when the platform never draws.
    virtual Canvas* canvas() = 0;
    /// Shows what was drawn this frame.
    virtual void present() = 0;
    /// True while the frame presented last is still what the window shows and
    /// what the canvas holds, as it was drawn (no new size, no new canvas, the
    /// window not uncovered since): a frame that would draw the same picture
    /// is then neither drawn nor presented. False by default: every frame is drawn.
    virtual bool showsLastFrame() const { return false; }
    /// Waits until the next frame is due (the headless platform advances its
    /// virtual clock by `interval` instead of waiting).
    virtual void waitForNextFrame(double interval) = 0;
    /// The pixels of the last presented frame, RGBA rows top to bottom.
    virtual std::vector<uint8_t> readFrame() = 0;
    /// True for the headless backend.
    virtual bool isHeadless() const = 0;
    /// False where the program cannot start threads beside the frames (a page
    /// built without WebAssembly threads): long work then runs in slices on
    /// the frame thread.
    virtual bool hasWorkerThreads() const { return true; }
    /// The virtual clock of a headless platform (nullptr for a real one).
    virtual VirtualClock* virtualClock() { return nullptr; }
};

struct SdlPlatformOptions {
    std::string title;  ///< the window's title (task bars, Alt+Tab, the title bar)
    Size frame{0, 0};  ///< pixels; 0 × 0 picks a portrait window that fits the screen
    /// The top-left corner of the window's frame on the screen (as
    /// windowPlacement gives it); nullopt centres the window.
    std::optional<Vec2> position;
    /// The frame and position were remembered from an earlier run: a frame
    /// larger than the display's usable area is shrunk to it, and a window
    /// that no display would show enough of (a screen since unplugged, an
    /// edited file) is moved onto the display, or centred when none is near.
    /// Once the window manager has framed it, the whole window, title bar
    /// included, is moved (and shrunk) into the display's usable area.
    bool fitScreen = false;
    /// The renderer that draws the window.
    WindowRenderer renderer = WindowRenderer::Accelerated;
    /// The smallest window the player can make, in points (0 × 0: no limit);
    /// a window asked for smaller than this opens at this size.
    Size minimumSize{0, 0};
    /// Whether readFrame gives the last presented frame (screenshots, tests).
    /// Without it an accelerated renderer draws straight into the window and
    /// readFrame gives nothing: keeping frames costs a copy of the whole
    /// window per presented frame.
    bool keepsFrames = false;
};
/// A resizable window with the renderer `options.renderer` asks for (by
/// default the accelerated one), and the SDL2_mixer
/// audio. F11 and Alt+Enter switch between the window and full screen (the
/// desktop's own resolution); the game sees neither key. Returns nullptr (and logs why) when no window opens.
std::unique_ptr<Platform> createSdlPlatform(const SdlPlatformOptions& options);

struct HeadlessPlatformOptions {
    Size frame{640, 1136};
    /// False skips drawing entirely (tools that only simulate).
    bool render = true;
    double wallClockStart = 1'700'000'000.0;
};
/// No window, no audio device; frames as fast as the machine allows.
std::unique_ptr<Platform> createHeadlessPlatform(const HeadlessPlatformOptions& options);

/// In the WebAssembly build only: the page's canvas (the element "#canvas", sized by the page's style) drawn
/// at the device pixel ratio and following the page's size; the mouse and
/// touches as the finger, Escape and the browser's back as the back key
/// (the page keeps one history entry it catches), a hidden tab as the
/// background. The frames run on the browser's animation frames at the fixed
/// game interval, and runFrameLoop never returns to its caller: what the
/// frames use must not live on the caller's stack. When the loop ends, the
/// page's `Module.onGameEnded` is called, when it has one. Returns nullptr
/// (and logs why) when the canvas cannot be drawn on.
std::unique_ptr<Platform> createBrowserPlatform(const std::string& title);

}  // namespace engine
