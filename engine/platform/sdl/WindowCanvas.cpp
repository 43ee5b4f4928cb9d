/*
 * Frames are drawn through the painter either straight to the window or into a texture that stays
 * the render target between frames. target_ decides which: makeTarget sets it, present copies it
 * to the window, and fitWindow replaces it after a resize. Showing, resizing and reading back each
 * flush the painter first, so pending drawing lands on the current target.
 */
#include "engine/platform/sdl/WindowCanvas.h"

#include "engine/base/Log.h"
#include "engine/base/SdlError.h"

namespace engine {

namespace {
Size outputSize(SDL_Renderer* renderer) {
    int w = 0, h = 0;
    SDL_GetRendererOutputSize(renderer, &w, &h);
    return Size(float(w), float(h));
}
}  // namespace

WindowCanvas::WindowCanvas(SDL_Renderer* renderer, Size worldSize, bool keepsFrames) : keepsFrames_(keepsFrames) {
    Size pixels = outputSize(renderer);
    painter_ = std::make_unique<RendererPainter>(renderer, worldSize, pixels);
    makeTarget();
}

void WindowCanvas::makeTarget() {
    if (painter_->software() || !keepsFrames_) return;
    SDL_Renderer* renderer = painter_->renderer();
    const Size pixels = painter_->pixelSize();
    if (SDL_RenderTargetSupported(renderer))
        target_ = SDL_CreateTexture(renderer, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_TARGET, int(pixels.width),
                                    int(pixels.height));
    if (target_) {
        // Without blending, the copy in present replaces the window's pixels whatever alpha the
        // frame holds.
        SDL_SetTextureBlendMode(target_, SDL_BLENDMODE_NONE);
        SDL_SetRenderTarget(renderer, target_);
    } else {
        logLine("Window: no offscreen target (%s); frames are drawn straight to the window", sdlErrorText().c_str());
    }
}

void WindowCanvas::fitWindow() {
    painter_->flush();
    SDL_Renderer* renderer = painter_->renderer();
    const bool hadTarget = target_ != nullptr;
    if (target_) {
        // Unbinding must come before outputSize below: while a target is bound, SDL reports that
        // texture's size, not the window's.
        SDL_SetRenderTarget(renderer, nullptr);
        SDL_DestroyTexture(target_);
        target_ = nullptr;
    }
    painter_->setPixelSize(outputSize(renderer));
    // Once making a target has failed, later resizes don't try again and frames keep going
    // straight to the window.
    if (hadTarget) makeTarget();
}

void WindowCanvas::present() {
    painter_->flush();
    SDL_Renderer* renderer = painter_->renderer();
    if (!target_) {
        SDL_RenderPresent(renderer);
        return;
    }
    SDL_SetRenderTarget(renderer, nullptr);
    SDL_RenderCopy(renderer, target_, nullptr, nullptr);
    SDL_RenderPresent(renderer);
    // Bound again so that the next frame, and readPixels, use the texture.
    SDL_SetRenderTarget(renderer, target_);
}

std::vector<uint8_t> WindowCanvas::readPixels() {
    Size size = pixelSize();
    int w = int(size.width), h = int(size.height);
    if (!readable()) {
        logLine("Window: the frames shown are not kept, so none can be read back");
        return {};
    }
    // A failed read returns this zeroed buffer at full size, not an empty one; 640x1136 gives
    // 2,908,160 bytes in rows of 2,560.
    std::vector<uint8_t> rgba(size_t(w) * h * 4, 0);
    painter_->flush();
    if (SDL_RenderReadPixels(painter_->renderer(), nullptr, SDL_PIXELFORMAT_RGBA32, rgba.data(), w * 4) != 0)
        logLine("Window: cannot read the frame back: %s", sdlErrorText().c_str());
    return rgba;
}

}  // namespace engine
