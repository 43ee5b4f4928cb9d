// The windowed platform: an SDL window, its renderer (accelerated where there
// is a GPU, software otherwise, or as the options force), input from the mouse, touch, keyboard and game
// controllers (started once the first frame is shown), the real clock, and the SDL2_mixer audio (its device opened
// after the first frame). The window may be resized (the canvas follows and the
// director hears of it) and switched to full screen and back with F11 or Alt+Enter.

#include <SDL.h>

#include <langinfo.h>
#ifdef __EMSCRIPTEN__
#include <emscripten/html5.h>
#endif

#include <algorithm>
#include <chrono>
#include <clocale>
#include <cstring>
#include <thread>

#include "engine/audio/Audio.h"
#include "engine/base/Log.h"
#include "engine/base/SdlError.h"
#include "engine/platform/sdl/RendererChoice.h"
#include "engine/platform/sdl/SdlPlatform.h"

namespace engine {

namespace {

/// A portrait 9:16 window that fits the display's usable area with a margin.
SDL_Point portraitWindowSize() {
    SDL_Rect usable{0, 0, 640, 1136};
    if (SDL_GetDisplayUsableBounds(0, &usable) != 0) usable = {0, 0, 400, 711};
    float h = usable.h * 0.9f, w = h * 9 / 16;
    if (w > usable.w * 0.9f) {
        w = usable.w * 0.9f;
        h = w * 16 / 9;
    }
    return {std::max(90, int(w)), std::max(160, int(h))};
}

/// How much of a remembered window a display must show for the window to stay there.
constexpr int kMinShown = 64;
/// How many frames a window waits for the window manager's frame to be fitted
/// on the screen (there may be no window manager at all).
constexpr int kFrameWaitFrames = 120;

/// The window manager's frame around `window` (its title bar and borders), or
/// nullopt while there is none.
std::optional<SDL_Rect> frameBorders(SDL_Window* window) {
    int top = 0, left = 0, bottom = 0, right = 0;
    if (SDL_GetWindowBordersSize(window, &top, &left, &bottom, &right) != 0) return std::nullopt;
    if (top == 0 && left == 0 && bottom == 0 && right == 0) return std::nullopt;
    return SDL_Rect{left, top, right, bottom};  // x, y: left and top; w, h: right and bottom
}

/// A remembered window made to fit the displays there are now: onto the first
/// display that shows enough of it (else centred on the first display), no
/// larger than that display's usable area and wholly inside it.
void fitOnScreen(SDL_Point& size, std::optional<Vec2>& position) {
    int display = 0;
    if (position) {
        const SDL_Rect wanted{int(position->x), int(position->y), size.x, size.y};
        display = -1;
        for (int i = 0; i < SDL_GetNumVideoDisplays() && display < 0; ++i) {
            SDL_Rect usable, shown;
            if (SDL_GetDisplayUsableBounds(i, &usable) == 0 && SDL_IntersectRect(&wanted, &usable, &shown) &&
                shown.w >= kMinShown && shown.h >= kMinShown)
                display = i;
        }
        if (display < 0) {
            position.reset();
            display = 0;
        }
    }
    SDL_Rect usable;
    if (SDL_GetDisplayUsableBounds(display, &usable) != 0) return;
    size.x = std::clamp(size.x, 1, std::max(1, usable.w));
    size.y = std::clamp(size.y, 1, std::max(1, usable.h));
    if (position)
        position = Vec2(float(std::clamp(int(position->x), usable.x, usable.x + usable.w - size.x)),
                        float(std::clamp(int(position->y), usable.y, usable.y + usable.h - size.y)));
}

}  // namespace

SdlPlatform::SdlPlatform(SDL_Window* window, SDL_Renderer* renderer, bool skipsUnchangedFrames, bool fitsFrame,
                         bool keepsFrames)
    : window_(window), canvas_(std::make_unique<WindowCanvas>(renderer, Size(), keepsFrames)),
      skipsUnchangedFrames_(skipsUnchangedFrames), fitFramesLeft_(fitsFrame ? kFrameWaitFrames : 0) {
    canvas_->setWorldSize(canvas_->pixelSize());
    input_.setDesignSize(canvas_->pixelSize());
    fitFrame();
    notePlacement();
}

SdlPlatform::~SdlPlatform() {
    canvas_.reset();  // the renderer goes before its window
    SDL_DestroyWindow(window_);
    SDL_QuitSubSystem(kSdlPlatformSubsystems);
}

void SdlPlatform::fitFrame() {
    if (fitFramesLeft_ == 0 || isFullScreen()) return;
    --fitFramesLeft_;
    const std::optional<SDL_Rect> borders = frameBorders(window_);
    SDL_Rect usable;
    const int display = SDL_GetWindowDisplayIndex(window_);
    if (!borders || display < 0 || SDL_GetDisplayUsableBounds(display, &usable) != 0) return;
    fitFramesLeft_ = 0;
    const int extraW = borders->x + borders->w, extraH = borders->y + borders->h;
    int x = 0, y = 0, w = 0, h = 0;
    SDL_GetWindowPosition(window_, &x, &y);
    SDL_GetWindowSize(window_, &w, &h);
    const int fitW = std::clamp(w, 1, std::max(1, usable.w - extraW));
    const int fitH = std::clamp(h, 1, std::max(1, usable.h - extraH));
    // The frame's corner, kept inside the usable area with the whole frame.
    const int frameX = std::clamp(x - borders->x, usable.x, std::max(usable.x, usable.x + usable.w - fitW - extraW));
    const int frameY = std::clamp(y - borders->y, usable.y, std::max(usable.y, usable.y + usable.h - fitH - extraH));
    if (fitW != w || fitH != h) SDL_SetWindowSize(window_, fitW, fitH);
    if (frameX != x - borders->x || frameY != y - borders->y) SDL_SetWindowPosition(window_, frameX, frameY);
}

void SdlPlatform::raiseWindow() {
    // The window's state as the window system has it now (minimised since
    // the last frame's events, say); the events stay queued for the frame.
    SDL_PumpEvents();
    const Uint32 flags = SDL_GetWindowFlags(window_);
    if (flags & SDL_WINDOW_MINIMIZED) SDL_RestoreWindow(window_);
    if (!(flags & SDL_WINDOW_SHOWN)) SDL_ShowWindow(window_);
    SDL_RaiseWindow(window_);
}

void SdlPlatform::setTextInput(bool on) {
    if (on)
        SDL_StartTextInput();
    else
        SDL_StopTextInput();
}

void SdlPlatform::setWindowTitle(const std::string& title) { SDL_SetWindowTitle(window_, title.c_str()); }

void SdlPlatform::present() {
    canvas_->present();
    if (!gamepads_) gamepads_ = std::make_unique<SdlGamepads>();
    frameKept_ = skipsUnchangedFrames_;
}

void SdlPlatform::setDesignSize(Size design) {
    frameKept_ = false;
    canvas_->setWorldSize(design);
    input_.setDesignSize(design);
}

float SdlPlatform::pixelRatio() const {
#ifdef __EMSCRIPTEN__
    // The page's canvas holds devicePixelRatio pixels per CSS pixel.
    const double ratio = emscripten_get_device_pixel_ratio();
    return ratio > 0 ? float(ratio) : 1.0f;
#else
    return 1;
#endif
}

void SdlPlatform::setFrameSize(Size frame) {
    // The frame is in pixels, the window's size in points (they differ on
    // a high-density screen).
    int w = 0, h = 0;
    SDL_GetWindowSize(window_, &w, &h);
    const Size pixels = canvas_->pixelSize();
    const float pointsPerPixel = pixels.width > 0 ? float(w) / pixels.width : 1;
    SDL_SetWindowSize(window_, std::max(1, int(frame.width * pointsPerPixel + 0.5f)),
                      std::max(1, int(frame.height * pointsPerPixel + 0.5f)));
}

std::vector<InputEvent> SdlPlatform::pollEvents() {
    std::vector<InputEvent> events = std::move(injected_);
    injected_.clear();
    fitFrame();
    SDL_Event event;
    while (SDL_PollEvent(&event)) {
        if (gamepads_) gamepads_->handle(event);
        // What the window shows was lost or uncovered: the next frame is drawn whole.
        if ((event.type == SDL_WINDOWEVENT && event.window.event == SDL_WINDOWEVENT_EXPOSED) ||
            event.type == SDL_RENDER_TARGETS_RESET || event.type == SDL_RENDER_DEVICE_RESET)
            frameKept_ = false;
        if (isFullScreenKey(event)) {
            if (event.type == SDL_KEYDOWN && !event.key.repeat) toggleFullScreen();
            continue;
        }
        if (event.type == SDL_WINDOWEVENT && event.window.event == SDL_WINDOWEVENT_SIZE_CHANGED) {
            frameKept_ = false;
            canvas_->fitWindow();
            notePlacement();
            InputEvent resized;
            resized.kind = InputEvent::Kind::Resize;
            resized.frame = canvas_->pixelSize();
            events.push_back(resized);
            continue;
        }
        if (event.type == SDL_WINDOWEVENT && event.window.event == SDL_WINDOWEVENT_MOVED) notePlacement();
        int w = 0, h = 0;
        SDL_GetWindowSize(window_, &w, &h);
        if (auto e = input_.translate(event, Size(float(w), float(h)))) events.push_back(*e);
    }
    return events;
}

void SdlPlatform::waitForNextFrame(double interval) {
    const Uint64 frequency = SDL_GetPerformanceFrequency();
    const Uint64 step = std::max<Uint64>(1, Uint64(interval * double(frequency)));
    if (!started_) {
        // The first frame is on screen: now the sound device may take its time to open.
        openDeferredAudio();
        frameStart_ = SDL_GetPerformanceCounter();
        started_ = true;
    }
    Uint64 now = SDL_GetPerformanceCounter();
    // Frames are due on a fixed grid, so waiting never adds up drift.
    const Uint64 due = frameStart_ + step;
    if (now >= due + step) {
        // More than a frame late (a stall): start a new grid instead of rushing.
        frameStart_ = now;
        return;
    }
    // A sleep to the due time itself (the kernel wakes within some tens of
    // microseconds): no spinning, so an idle game keeps no core busy.
    while (now < due) {
        std::this_thread::sleep_for(std::chrono::nanoseconds((due - now) * 1'000'000'000 / frequency));
        now = SDL_GetPerformanceCounter();
    }
    frameStart_ = due;
}

bool SdlPlatform::isFullScreenKey(const SDL_Event& event) {
    if (event.type != SDL_KEYDOWN && event.type != SDL_KEYUP) return false;
    const SDL_Keycode key = event.key.keysym.sym;
    const bool enter = key == SDLK_RETURN || key == SDLK_KP_ENTER;
    return key == SDLK_F11 || (enter && (event.key.keysym.mod & KMOD_ALT) != 0);
}

void SdlPlatform::toggleFullScreen() {
    if (SDL_SetWindowFullscreen(window_, isFullScreen() ? 0 : SDL_WINDOW_FULLSCREEN_DESKTOP) != 0)
        logLine("Window: cannot switch full screen: %s", sdlErrorText().c_str());
}

void SdlPlatform::notePlacement() {
    if (!isFullScreen()) placement_ = currentPlacement();
}

Rect SdlPlatform::currentPlacement() const {
    int x = 0, y = 0, w = 0, h = 0;
    SDL_GetWindowPosition(window_, &x, &y);
    SDL_GetWindowSize(window_, &w, &h);
    // The frame's corner (the window manager may put its frame around the
    // window at any time): a window placed there next time shows where this one is.
    const SDL_Rect borders = frameBorders(window_).value_or(SDL_Rect{0, 0, 0, 0});
    return Rect{float(x - borders.x), float(y - borders.y), float(w), float(h)};
}

std::optional<Rect> SdlPlatform::windowPlacement() const {
    return isFullScreen() ? placement_ : currentPlacement();
}

bool startSdlVideo(const char* failure) {
    // Touches arrive as finger events; the mouse events SDL would copy from them are not wanted.
    SDL_SetHint(SDL_HINT_TOUCH_MOUSE_EVENTS, "0");
    if (SDL_InitSubSystem(kSdlPlatformSubsystems) == 0) return true;
    logLine("%s: %s", failure, sdlErrorText().c_str());
    return false;
}

bool openSdlWindow(const char* title, SDL_Rect place, Uint32 flags, WindowRenderer kind, SDL_Window*& window,
                   SDL_Renderer*& renderer) {
    window = SDL_CreateWindow(title, place.x, place.y, place.w, place.h, flags);
    if (!window) {
        logLine("Window: cannot open a %dx%d window: %s", place.w, place.h, sdlErrorText().c_str());
        SDL_QuitSubSystem(kSdlPlatformSubsystems);
        return false;
    }
    const ChosenRenderer chosen = createWindowRenderer(window, kind);
    if (!chosen.note.empty()) logLine("Window: %s", chosen.note.c_str());
    renderer = chosen.renderer;
    // SDL starts with text input on; it is off until a text field asks for it.
    SDL_StopTextInput();
    if (!renderer) {
        logLine("Window: no renderer: %s", sdlErrorText().c_str());
        SDL_DestroyWindow(window);
        window = nullptr;
        SDL_QuitSubSystem(kSdlPlatformSubsystems);
        return false;
    }
    return true;
}

std::unique_ptr<Platform> createSdlPlatform(const SdlPlatformOptions& options) {
    // The window system takes the title by the C library's character set:
    // it is made UTF-8 (the game's text) where it is not, so a title such as
    // "FILE — Pomu+" reaches task bars whole.
    if (std::strcmp(nl_langinfo(CODESET), "UTF-8") != 0) std::setlocale(LC_CTYPE, "C.UTF-8");
    if (!startSdlVideo("Window: no display")) return nullptr;
    if (SDL_GetNumVideoDisplays() < 1) {
        logLine("Window: no display: %s", sdlErrorText().c_str());
        SDL_QuitSubSystem(kSdlPlatformSubsystems);
        return nullptr;
    }
    SDL_Point size = options.frame.width > 0 && options.frame.height > 0
                         ? SDL_Point{int(options.frame.width), int(options.frame.height)}
                         : portraitWindowSize();
    std::optional<Vec2> position = options.position;
    if (options.fitScreen) fitOnScreen(size, position);
    const int x = position ? int(position->x) : int(SDL_WINDOWPOS_CENTERED);
    const int y = position ? int(position->y) : int(SDL_WINDOWPOS_CENTERED);
    SDL_Window* window = nullptr;
    SDL_Renderer* renderer = nullptr;
    if (!openSdlWindow(options.title.c_str(), {x, y, size.x, size.y}, SDL_WINDOW_SHOWN | SDL_WINDOW_RESIZABLE,
                       options.renderer, window, renderer))
        return nullptr;
    if (options.minimumSize.width > 0 && options.minimumSize.height > 0) {
        // Never taller or wider than the screen can show.
        SDL_Rect usable{0, 0, int(options.minimumSize.width), int(options.minimumSize.height)};
        SDL_GetDisplayUsableBounds(std::max(0, SDL_GetWindowDisplayIndex(window)), &usable);
        SDL_SetWindowMinimumSize(window, std::min(int(options.minimumSize.width), usable.w * 9 / 10),
                                 std::min(int(options.minimumSize.height), usable.h * 9 / 10));
    }
    setAudio(createDeferredAudio(createMixerAudio));  // opened once the first frame is shown
    return std::make_unique<SdlPlatform>(window, renderer, true, options.fitScreen, options.keepsFrames);
}

}  // namespace engine
