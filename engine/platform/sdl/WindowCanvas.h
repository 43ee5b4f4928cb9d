#pragma once
// The window's canvas. SDL's software renderer draws straight into the
// window's pixels, which still hold the last frame after it was shown. An
// accelerated renderer's window forgets its frame once shown: it draws
// straight into the window too, unless the frames must be readable after they
// are shown (screenshots, tests); then each frame is drawn into an offscreen
// target of the window's size, copied to the window when presented, and the
// last frame can be read back from it. That copy paints every pixel of the
// window once more per frame, which a software rasteriser (llvmpipe) pays for
// in full.

#include <SDL.h>

#include "engine/scene/render/RendererPainter.h"

namespace engine {

class WindowCanvas final : public PainterCanvas<Canvas> {
public:
    /// Takes ownership of `renderer`. With `keepsFrames` the last presented
    /// frame can be read back (readPixels) whatever the renderer.
    WindowCanvas(SDL_Renderer* renderer, Size worldSize, bool keepsFrames);
    /// Changes the world rectangle shown (the design size).
    void setWorldSize(Size worldSize) { painter_->setWorldSize(worldSize); }
    /// Follows the window's new size: the offscreen target is made again at the
    /// renderer's output size (what was drawn on the old one is dropped).
    void fitWindow();
    /// Shows the frame drawn so far in the window.
    void present();
    /// The last frame, RGBA rows top to bottom; empty (with a log line) for an
    /// accelerated renderer's window that keeps no frames.
    std::vector<uint8_t> readPixels();

private:
    /// Makes the offscreen target at the current pixel size and draws on it
    /// (only for an accelerated renderer whose frames are kept).
    void makeTarget();
    /// True when what was presented can be read back: a software renderer's
    /// window pixels, the offscreen target, or (where no target could be made)
    /// whatever the window kept.
    bool readable() const { return painter_->software() || keepsFrames_; }
    bool keepsFrames_;
    SDL_Texture* target_ = nullptr;  // freed with the renderer
};

}  // namespace engine
