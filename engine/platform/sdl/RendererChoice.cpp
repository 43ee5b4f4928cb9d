#include "engine/platform/sdl/RendererChoice.h"

#include <cstring>

namespace engine {

namespace {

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

ChosenRenderer createWindowRenderer(SDL_Window* window, WindowRenderer wanted) {
    ChosenRenderer chosen;
    if (wanted == WindowRenderer::Software) {
        chosen.renderer = createSoftware(window);
        if (chosen.renderer) return chosen;
        chosen.note = std::string("no software renderer (") + SDL_GetError() + "), drawing accelerated";
        chosen.renderer = SDL_CreateRenderer(window, -1, SDL_RENDERER_ACCELERATED);
        return chosen;
    }
    chosen.renderer = SDL_CreateRenderer(window, -1, SDL_RENDERER_ACCELERATED);
    if (!chosen.renderer) {
        chosen.note = std::string("no accelerated renderer (") + SDL_GetError() + "), drawing in software";
        chosen.renderer = createSoftware(window);
    }
    return chosen;
}

}  // namespace engine
