#include "engine/platform/sdl/RendererChoice.h"

#include <algorithm>
#include <cctype>
#include <cstring>
#include <optional>

#include <SDL_syswm.h>

namespace engine {

namespace {

constexpr unsigned kGlRenderer = 0x1F01;  // GL_RENDERER

/// The GL_RENDERER of the current context of an OpenGL renderer ("" for other renderers).
std::string glRendererName(SDL_Renderer* renderer) {
    SDL_RendererInfo info{};
    if (SDL_GetRendererInfo(renderer, &info) != 0 || !info.name || std::strncmp(info.name, "opengl", 6) != 0)
        return "";
    using GetString = const unsigned char* (*)(unsigned);
    auto getString = reinterpret_cast<GetString>(SDL_GL_GetProcAddress("glGetString"));
    const unsigned char* name = getString ? getString(kGlRenderer) : nullptr;
    return name ? reinterpret_cast<const char*>(name) : "";
}

/// Whether the X server of `window` offers OpenGL direct rendering on a GPU:
/// DRI3 or DRI2 (Mesa's drivers) or NVIDIA's GLX. Without any of them an X
/// client's OpenGL can only rasterise on the CPU. nullopt when the window is
/// not an X11 window or the X library cannot be asked.
std::optional<bool> x11OffersDirectRendering(SDL_Window* window) {
#if !defined(SDL_VIDEO_DRIVER_X11)
    (void)window;  // an SDL without X11 (the web build's)
    return std::nullopt;
#else
    SDL_SysWMinfo wm;
    SDL_VERSION(&wm.version);
    if (!SDL_GetWindowWMInfo(window, &wm) || wm.subsystem != SDL_SYSWM_X11) return std::nullopt;
    // SDL has the X library loaded already; this only finds it again.
    void* x11 = SDL_LoadObject("libX11.so.6");
    if (!x11) return std::nullopt;
    using QueryExtension = int (*)(void* display, const char* name, int* opcode, int* event, int* error);
    auto query = reinterpret_cast<QueryExtension>(SDL_LoadFunction(x11, "XQueryExtension"));
    std::optional<bool> offers;
    if (query) {
        offers = false;
        for (const char* extension : {"DRI3", "DRI2", "NV-GLX"}) {
            int opcode = 0, event = 0, error = 0;
            if (query(wm.info.x11.display, extension, &opcode, &event, &error)) offers = true;
        }
    }
    SDL_UnloadObject(x11);
    return offers;
#endif
}

SDL_Renderer* createSoftware(SDL_Window* window) {
    // Without this SDL shows a software renderer's frames through a texture
    // of an accelerated renderer, loading the OpenGL driver after all. The
    // drivers named keep the window's pixels themselves (X11: shared memory).
    const char* driver = SDL_GetCurrentVideoDriver();
    if (driver && (std::strcmp(driver, "x11") == 0 || std::strcmp(driver, "offscreen") == 0))
        SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
    return SDL_CreateRenderer(window, -1, SDL_RENDERER_SOFTWARE);
}

}  // namespace

bool isSoftwareRasteriser(const std::string& glRendererName) {
    std::string lower = glRendererName;
    std::transform(lower.begin(), lower.end(), lower.begin(), [](unsigned char c) { return char(std::tolower(c)); });
    for (const char* name : {"llvmpipe", "softpipe", "swrast"})
        if (lower.find(name) != std::string::npos) return true;
    return false;
}

ChosenRenderer createWindowRenderer(SDL_Window* window, WindowRenderer wanted) {
    ChosenRenderer chosen;
    if (wanted == WindowRenderer::Software) {
        chosen.renderer = createSoftware(window);
        if (chosen.renderer) return chosen;
        chosen.note = std::string("no software renderer (") + SDL_GetError() + "), drawing accelerated";
        chosen.renderer = SDL_CreateRenderer(window, -1, SDL_RENDERER_ACCELERATED);
        return chosen;
    }
    if (wanted == WindowRenderer::Automatic && x11OffersDirectRendering(window) == false) {
        // Checked before any OpenGL is loaded: loading a software rasteriser
        // (llvmpipe brings all of LLVM) only to find out what it is costs
        // more than the rest of the start-up.
        chosen.renderer = createSoftware(window);
        if (chosen.renderer) {
            chosen.note = "the X server offers no direct rendering (DRI3, DRI2 or NVIDIA's GLX), so OpenGL would "
                          "rasterise in software: drawing with the software renderer";
            return chosen;
        }
    }
    chosen.renderer = SDL_CreateRenderer(window, -1, SDL_RENDERER_ACCELERATED);
    if (!chosen.renderer) {
        chosen.note = std::string("no accelerated renderer (") + SDL_GetError() + "), drawing in software";
        chosen.renderer = createSoftware(window);
        return chosen;
    }
    if (wanted == WindowRenderer::Accelerated) return chosen;
    const std::string gl = glRendererName(chosen.renderer);
    if (!isSoftwareRasteriser(gl)) return chosen;
    // A software OpenGL compiles a shader for each kind of drawing, to do on
    // the CPU what the software renderer does without them.
    SDL_DestroyRenderer(chosen.renderer);
    chosen.renderer = createSoftware(window);
    if (chosen.renderer) {
        chosen.note = "OpenGL is the software rasteriser " + gl + ", drawing with the software renderer";
        return chosen;
    }
    chosen.note = "OpenGL is the software rasteriser " + gl + " and there is no software renderer (" +
                  SDL_GetError() + "), drawing with OpenGL";
    chosen.renderer = SDL_CreateRenderer(window, -1, SDL_RENDERER_ACCELERATED);
    return chosen;
}

}  // namespace engine
