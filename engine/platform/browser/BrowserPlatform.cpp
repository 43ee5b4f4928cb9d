// The browser's platform: the SDL window of emscripten on the page's canvas
// (the element "#canvas"), whose size the page's style sets. The window is
// resizable and drawn at the device pixel ratio, so SDL follows the page's
// size (a resize, a turned phone) with a size change, and the canvas and the
// director follow it as in a desktop window. On top of the window's input:
// the browser's back button as the back key, caught in one history entry the
// page keeps while the back key stays in the game; a hidden tab comes as the
// window hidden (the background); typed text also comes through a text field
// of the page's own, which brings up a phone's keyboard. The frames run on the browser's animation
// frames at the game's fixed interval. The sound device opens at the
// player's first touch, click or key (browsers keep a page silent until then),
// once the page's later files (the music) are there.

#include <SDL.h>
#include <cstdlib>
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

// A text field of the page's own, out of sight, while the game takes typed
// text: focused, it brings up a phone's on-screen keyboard. What is typed
// into it (a composition, as for Japanese, once it is committed) is kept for
// the game as typed text, and its keypresses never reach SDL, which would
// type them a second time; Enter, Escape, Backspace and the arrows pass on as
// the game's keys (not while a composition takes them).
EM_JS(void, showPageTextField, (bool on), {
    var field = Module.pomuTextField;
    if (!field) {
        field = document.createElement("input");
        field.type = "text";
        field.id = "pomu-text";
        field.setAttribute("aria-label", "typed text");
        field.autocomplete = "off";
        field.setAttribute("autocapitalize", "off");
        field.spellcheck = false;
        field.style.cssText = "position:fixed;left:0;bottom:0;width:1px;height:1px;opacity:0;" +
                              "font-size:16px;border:0;padding:0;margin:0";
        Module.pomuTypedText = "";
        var composing = false;
        var take = function() {
            Module.pomuTypedText += field.value;
            field.value = "";
        };
        field.addEventListener("keypress", function(e) { e.stopPropagation(); });
        field.addEventListener("keydown", function(e) {
            if (composing || e.isComposing || e.keyCode === 229) e.stopPropagation();
        });
        field.addEventListener("compositionstart", function() { composing = true; });
        field.addEventListener("compositionend", function() {
            composing = false;
            take();
        });
        field.addEventListener("input", function(e) {
            if (!composing && !e.isComposing) take();
        });
        document.body.appendChild(field);
        Module.pomuTextField = field;
    }
    if (on) {
        field.focus();
    } else {
        field.blur();
        field.value = "";
        Module.pomuTypedText = "";
    }
});

// The text typed into the page's text field since the last call (malloc'd),
// or null when there is none.
EM_JS(char*, takePageTypedText, (), {
    var text = Module.pomuTypedText;
    if (!text) return 0;
    Module.pomuTypedText = "";
    var size = lengthBytesUTF8(text) + 1;
    var copy = _malloc(size);
    stringToUTF8(text, copy, size);
    return copy;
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

    /// Typed text through SDL and through the page's own text field, which a
    /// phone types into with its on-screen keyboard.
    void setTextInput(bool on) override {
        SdlPlatform::setTextInput(on);
        showPageTextField(on);
    }

    /// The page is built without WebAssembly threads (they need a page the
    /// browser isolates across origins, which a plain static host is not).
    bool hasWorkerThreads() const override { return false; }

    /// A touch area a finger hits: 44 CSS pixels.
    static constexpr double kFingerCssPixels = 44;

    std::vector<InputEvent> pollEvents() override {
        std::vector<InputEvent> events = SdlPlatform::pollEvents();
        if (char* typed = takePageTypedText()) {
            InputEvent text;
            text.kind = InputEvent::Kind::Text;
            text.text = typed;
            std::free(typed);
            events.push_back(text);
        }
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
