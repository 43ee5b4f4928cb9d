#pragma once
// The window's canvas. SDL's software renderer draws straight into the
// window's pixels, which still hold the last frame after it was shown. An
// accelerated renderer's window forgets its frame once shown, so there frames
// are drawn into an offscreen target of the window's size and copied to the
// window when presented, and the last frame can be read back from it.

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
    /// Makes the offscreen target at the current pixel size and draws on it
    /// (not for the software renderer).
    void makeTarget();
    SDL_Texture* target_ = nullptr;  // freed with the renderer
};

}  // namespace engine
