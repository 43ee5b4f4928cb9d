#pragma once
// The window's canvas: frames are drawn into an offscreen target of the
// window's size, then copied to the window when presented, so the last frame
// can still be read back after it was shown.

#include <SDL.h>

#include "engine/scene/render/RendererPainter.h"

namespace engine {

class WindowCanvas final : public PainterCanvas<Canvas> {
public:
    /// Takes ownership of `renderer`.
    WindowCanvas(SDL_Renderer* renderer, Size worldSize);
    /// Changes the world rectangle shown (the design size).
    void setWorldSize(Size worldSize) { painter_->setWorldSize(worldSize); }
    /// Follows the window's new size: the offscreen target is made again at the
    /// renderer's output size (what was drawn on the old one is dropped).
    void fitWindow();
    /// Shows the frame drawn so far in the window.
    void present();
    /// The last frame, RGBA rows top to bottom.
    std::vector<uint8_t> readPixels();

private:
    /// Makes the offscreen target at the current pixel size and draws on it.
    void makeTarget();
    SDL_Texture* target_ = nullptr;  // freed with the renderer
};

}  // namespace engine
