// The start-up floor: a program that only opens an SDL window, presents one
// frame and quits. Its renderer is the one SDL gives a window by default (the
// accelerated renderer, software where there is none); with --software, SDL's
// software renderer made as the game's window makes it for --renderer
// software (createWindowRenderer). The frame is cleared; with PICTUREs it also
// shows them, each decoded from its file and drawn once over the whole window
// (the work of the game's first frame, the title's pictures, without the game).
// With --frames N it then stays open for N frames in all at 60 a second,
// reading its events and presenting nothing more: the floor of an idle window.
// Usage: bare_sdl_frame [--software] [--frames N] [WIDTH HEIGHT] [PICTURE...]
// (default 640 1136, the game's design size).

#include <SDL.h>
#include <SDL_image.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <thread>

#include "engine/platform/sdl/RendererChoice.h"

int main(int argc, char** argv) {
    const bool software = argc > 1 && std::strcmp(argv[1], "--software") == 0;
    int next = software ? 2 : 1;
    int frames = 1;
    if (argc - next >= 2 && std::strcmp(argv[next], "--frames") == 0) {
        frames = std::max(1, std::atoi(argv[next + 1]));
        next += 2;
    }
    const bool sized = argc - next >= 2 && std::atoi(argv[next]) != 0;
    const int width = sized ? std::atoi(argv[next]) : 640;
    const int height = sized ? std::atoi(argv[next + 1]) : 1136;
    if (sized) next += 2;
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
    for (int i = next; i < argc; ++i) {
        SDL_Surface* picture = IMG_Load(argv[i]);
        SDL_Texture* texture = picture ? SDL_CreateTextureFromSurface(renderer, picture) : nullptr;
        if (!texture) {
            std::fprintf(stderr, "bare_sdl_frame: %s: %s\n", argv[i], SDL_GetError());
            SDL_Quit();
            return 1;
        }
        SDL_FreeSurface(picture);
        SDL_SetTextureBlendMode(texture, SDL_BLENDMODE_BLEND);
        SDL_RenderCopy(renderer, texture, nullptr, nullptr);
    }
    SDL_RenderPresent(renderer);
    const Uint64 frequency = SDL_GetPerformanceFrequency(), start = SDL_GetPerformanceCounter();
    for (int frame = 1; frame < frames; ++frame) {
        SDL_Event event;
        while (SDL_PollEvent(&event)) {
        }
        const Uint64 due = start + Uint64(frame) * frequency / 60;
        const Uint64 now = SDL_GetPerformanceCounter();
        if (now < due) std::this_thread::sleep_for(std::chrono::nanoseconds((due - now) * 1'000'000'000 / frequency));
    }
    SDL_DestroyRenderer(renderer);
    SDL_DestroyWindow(window);
    SDL_Quit();
    return 0;
}
