// The start-up floor: a program that only opens an SDL window, presents one
// cleared frame and quits. Its renderer is the one SDL gives a window by
// default (the accelerated renderer, software where there is none); with
// --software, SDL's software renderer made as the game's window makes it for
// --renderer software (createWindowRenderer).
// Usage: bare_sdl_frame [--software] [WIDTH HEIGHT] (default 640 1136, the game's design size).

#include <SDL.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "engine/platform/sdl/RendererChoice.h"

int main(int argc, char** argv) {
    const bool software = argc > 1 && std::strcmp(argv[1], "--software") == 0;
    char** size = argv + (software ? 2 : 1);
    const bool sized = argc - (software ? 2 : 1) >= 2;
    const int width = sized ? std::atoi(size[0]) : 640;
    const int height = sized ? std::atoi(size[1]) : 1136;
    if (width <= 0 || height <= 0) {
        std::fprintf(stderr, "bare_sdl_frame: bad size\n");
        return 2;
    }
    if (SDL_Init(SDL_INIT_VIDEO) != 0) {
        std::fprintf(stderr, "bare_sdl_frame: %s\n", SDL_GetError());
        return 1;
    }
    SDL_Window* window = SDL_CreateWindow("bare", SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, width, height,
                                          SDL_WINDOW_SHOWN);
    SDL_Renderer* renderer = nullptr;
    if (window && software) {
        renderer = engine::createWindowRenderer(window, engine::WindowRenderer::Software).renderer;
    } else if (window) {
        renderer = SDL_CreateRenderer(window, -1, SDL_RENDERER_ACCELERATED);
        if (!renderer) renderer = SDL_CreateRenderer(window, -1, SDL_RENDERER_SOFTWARE);
    }
    if (!renderer) {
        std::fprintf(stderr, "bare_sdl_frame: %s\n", SDL_GetError());
        SDL_Quit();
        return 1;
    }
    SDL_SetRenderDrawColor(renderer, 0, 0, 0, 255);
    SDL_RenderClear(renderer);
    SDL_RenderPresent(renderer);
    SDL_DestroyRenderer(renderer);
    SDL_DestroyWindow(window);
    SDL_Quit();
    return 0;
}
