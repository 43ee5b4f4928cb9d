// The start-up floor: a program that only opens an SDL window with the same
// renderer choice as the game's window (createWindowRenderer, Automatic),
// presents one cleared frame and quits.
// Usage: bare_sdl_frame [WIDTH HEIGHT] (default 640 1136, the game's design size).

#include <SDL.h>

#include <cstdio>
#include <cstdlib>

#include "engine/platform/sdl/RendererChoice.h"

int main(int argc, char** argv) {
    const int width = argc > 2 ? std::atoi(argv[1]) : 640;
    const int height = argc > 2 ? std::atoi(argv[2]) : 1136;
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
    SDL_Renderer* renderer =
        window ? engine::createWindowRenderer(window, engine::WindowRenderer::Automatic).renderer : nullptr;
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
