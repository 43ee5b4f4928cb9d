// The browser's platform: the SDL window of emscripten on the page's canvas
// (the element "#canvas"), whose size the page's style sets. The window is
// resizable and drawn at the device pixel ratio, so SDL follows the page's
// size (a resize, a turned phone) with a size change, and the canvas and the
// director follow it as in a desktop window. On top of the window's input:
// the browser's back button as the back key, caught in one history entry the
// page keeps while the back key stays in the game; a hidden tab comes as the
// window hidden (the background). The frames run on the browser's animation
// frames at the game's fixed interval. The sound device opens at the
// player's first touch, click or key (browsers keep a page silent until then),
// once the page's later files (the music) are there.

#include <SDL.h>
#include <emscripten.h>

#include "engine/audio/Audio.h"
#include "engine/base/Log.h"
#include "engine/io/ArrivingFiles.h"
#include "engine/platform/FrameGrid.h"
#include "engine/platform/sdl/SdlPlatform.h"
#include "engine/scene/Director.h"

namespace engine {

namespace {

// The browser's back as the game's back key, one to one: while the page's
// program says that the back key stays in the game (Module.pomuKeepBackEntry
// (true), on a screen whose back leads to another screen), one history entry
// marked as caught lies on top of the page's own, and the browser's back
// leaving it is a back press; otherwise there is none, and the browser's back
// leaves the page as from any other. The entry taken away by the page itself
// is no back press, nor is a fragment the player goes to (a hand-over link,
// read by the page's program).
EM_JS(void, catchBrowserBack, (), {
    Module.pomuBackPresses = 0;
    var caught = { pomuCaught: true };
    var isCaught = function(state) { return !!(state && state.pomuCaught); };
    var ownBacks = 0;
    Module.pomuKeepBackEntry = function(keep) {
        if (keep && !isCaught(history.state)) {
            history.pushState(caught, "");
        } else if (!keep && isCaught(history.state)) {
            ownBacks++;
            history.back();
        }
    };
    window.addEventListener("popstate", function(event) {
        if (ownBacks > 0) {
            ownBacks--;
            return;
        }
        if (location.hash.length > 1 || isCaught(event.state)) return;
        Module.pomuBackPresses++;
    });
});

// The back presses caught since the last call.
EM_JS(int, takeBrowserBackPresses, (), {
    var presses = Module.pomuBackPresses | 0;
    Module.pomuBackPresses = 0;
    return presses;
});

// The canvas's pixels a CSS pixel (its drawing size over its size on the page).
EM_JS(double, canvasPixelsPerCssPixel, (), {
    var canvas = Module.canvas;
    return canvas && canvas.clientWidth > 0 ? canvas.width / canvas.clientWidth : 1;
});

// Tells the page that the game has ended.
EM_JS(void, tellPageGameEnded, (), {
    if (typeof Module.onGameEnded === "function") Module.onGameEnded();
});

class BrowserPlatform final : public SdlPlatform {
public:
    using SdlPlatform::SdlPlatform;

    /// The page sets the canvas's size: the size it has is reported again.
    void setFrameSize(Size) override {
        InputEvent resized;
        resized.kind = InputEvent::Kind::Resize;
        resized.frame = frameSize();
        injectEvent(resized);
    }

    std::optional<Rect> windowPlacement() const override { return std::nullopt; }

    /// The page is built without WebAssembly threads (they need a page the
    /// browser isolates across origins, which a plain static host is not).
    bool hasWorkerThreads() const override { return false; }

    /// A touch area a finger hits: 44 CSS pixels.
    static constexpr double kFingerCssPixels = 44;

    std::vector<InputEvent> pollEvents() override {
        std::vector<InputEvent> events = SdlPlatform::pollEvents();
        Director::instance().setMinimumTouchSize(float(kFingerCssPixels * canvasPixelsPerCssPixel()));
        for (int presses = takeBrowserBackPresses(); presses > 0; --presses) {
            InputEvent key;
            key.kind = InputEvent::Kind::Key;
            key.key = KeyCode::Back;
            key.released = false;
            events.push_back(key);
            key.released = true;
            events.push_back(key);
        }
        gestured_ = gestured_ || std::any_of(events.begin(), events.end(), isGesture);
        if (!audioOpened_ && gestured_ && arriving::allHere()) {
            openDeferredAudio();
            audioOpened_ = true;
        }
        return events;
    }

    void runFrameLoop(const FrameLoop& loop) override {
        loop_ = loop;
        // fps 0: on the browser's animation frames. The call does not return
        // (the caller's stack is unwound).
        emscripten_set_main_loop_arg(&BrowserPlatform::animationFrame, this, 0, 1);
    }

    /// Not used: the browser calls back for every animation frame.
    void waitForNextFrame(double) override {}

private:
    /// A touch, click or key: what lets a page make sound.
    static bool isGesture(const InputEvent& event) {
        return (event.kind == InputEvent::Kind::Touch && event.phase == TouchPhase::Began) ||
               (event.kind == InputEvent::Kind::Key && !event.released);
    }

    static void animationFrame(void* self) { static_cast<BrowserPlatform*>(self)->runDueFrames(); }

    /// Runs the frames due by now on the fixed grid of the loop's interval.
    void runDueFrames() {
        for (int frames = grid_.framesDue(emscripten_get_now() / 1000.0, loop_.interval()); frames > 0; --frames) {
            if (!loop_.step()) {
                emscripten_cancel_main_loop();
                tellPageGameEnded();
                return;
            }
        }
    }

    FrameLoop loop_;
    FrameGrid grid_;
    bool gestured_ = false;  // the player touched, clicked or typed
    bool audioOpened_ = false;
};

}  // namespace

std::unique_ptr<Platform> createBrowserPlatform(const std::string& title) {
    if (!startSdlVideo("Page: no canvas")) return nullptr;
    SDL_Window* window = nullptr;
    SDL_Renderer* renderer = nullptr;
    // The size given is replaced by the canvas's size in the page.
    const Uint32 flags = SDL_WINDOW_SHOWN | SDL_WINDOW_RESIZABLE;
    if (!openSdlWindow(title.c_str(), {0, 0, 640, 1136}, flags | SDL_WINDOW_ALLOW_HIGHDPI, WindowRenderer::Accelerated,
                       window, renderer))
        return nullptr;
    // Without WebGL (a blocked GPU) SDL draws in software into a picture of
    // the canvas's size in CSS pixels, which it would put into the corner of
    // a canvas at the device pixel ratio: the canvas is then kept at CSS
    // pixels, which the page's style stretches over the whole page, and
    // touches land where the drawing is.
    SDL_RendererInfo info;
    if (SDL_GetRendererInfo(renderer, &info) == 0 && (info.flags & SDL_RENDERER_SOFTWARE)) {
        SDL_DestroyRenderer(renderer);
        SDL_DestroyWindow(window);
        logLine("Page: no WebGL; drawing in software at one pixel a CSS pixel");
        if (!openSdlWindow(title.c_str(), {0, 0, 640, 1136}, flags, WindowRenderer::Software, window, renderer))
            return nullptr;
    }
    // SDL2_mixer is linked in; its device opens at the first gesture.
    setAudio(createDeferredAudio(createMixerAudio));
    catchBrowserBack();
    return std::make_unique<BrowserPlatform>(window, renderer);
}

}  // namespace engine
