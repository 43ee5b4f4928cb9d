#pragma once
// Opening a window's renderer as a WindowRenderer asks. Uses nothing but SDL,
// so the start-up benchmark's bare SDL program can open the very same one.

#include <SDL.h>

#include <string>

#include "engine/platform/WindowRenderer.h"

namespace engine {

/// A renderer made for a window, and why it was chosen when not as asked.
struct ChosenRenderer {
    SDL_Renderer* renderer = nullptr;  ///< nullptr when none could be made
    std::string note;                  ///< "" when the renderer is the one asked for
};

/// Makes `window`'s renderer of the kind asked for. The software renderer
/// shows its frames through the window system's own shared pixels (on X11 and
/// SDL's offscreen driver) instead of a texture of an OpenGL renderer. Either
/// kind falls back to the other when it cannot be made.
ChosenRenderer createWindowRenderer(SDL_Window* window, WindowRenderer wanted);

}  // namespace engine
