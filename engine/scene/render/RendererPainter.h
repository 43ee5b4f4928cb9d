#pragma once
// Drawing over an SDL_Renderer: the shared body of every canvas (the window
// and the offscreen images). World space (design units, y up) is stretched
// onto the renderer's pixels with y flipped.
//
// On an accelerated renderer, quads are gathered into runs of one texture
// (QuadBatch), each drawn with a single SDL_RenderGeometry call, tints as
// vertex colours; anything else drawn, a clip change, a clear and flush()
// hand the gathered quads over first, so the picture never changes. The
// software renderer copies each quad on its own: its triangle sampler does not
// reach the last texel row and column, its copies are exact. Its scaled copies
// blend a picture kept at the drawn size (ScaledCopies).

#include <SDL.h>

#include <memory>
#include <vector>

#include "engine/scene/Canvas.h"
#include "engine/scene/render/TextureBacking.h"

namespace engine {

class RendererPainter {
public:
    /// Takes ownership of `renderer` (destroyed with the painter).
    RendererPainter(SDL_Renderer* renderer, Size worldSize, Size pixelSize);
    ~RendererPainter();
    RendererPainter(const RendererPainter&) = delete;
    RendererPainter& operator=(const RendererPainter&) = delete;

    void drawTexture(const Texture& texture, Rect source, Size quadSize, const Affine& toWorld, Color4 tint,
                     bool flipX, bool flipY);
    void fillRect(Size size, const Affine& toWorld, Color4 color);
    void pushClip(Rect worldRect);
    void popClip();
    void clear(Color4 color);
    /// Hands every gathered quad to the renderer (before presenting or reading pixels).
    void flush();
    Size pixelSize() const { return pixelSize_; }
    Size worldSize() const { return worldSize_; }
    /// Changes the world rectangle shown (the design size).
    void setWorldSize(Size worldSize) { worldSize_ = worldSize; }
    /// Changes the pixel size drawn on (the window was resized).
    void setPixelSize(Size pixelSize) { pixelSize_ = pixelSize; }
    SDL_Renderer* renderer() const { return renderer_; }
    /// True for SDL's software renderer (quads copied one by one, no batches).
    bool software() const { return !batching_; }

private:
    SDL_FPoint toPixel(Vec2 world) const;
    /// The node-space corners (lower left, lower right, upper right, upper left) in pixels.
    void cornersOf(Size size, const Affine& toWorld, SDL_FPoint (&out)[4]) const;
    /// The renderer's copy of `texture`, made on first use; nullptr when it cannot be made.
    Texture::Backing::Entry* textureFor(const Texture& texture);
    /// Copies one axis-aligned quad of whole texels (the software renderer's exact path).
    void copyQuad(Texture::Backing::Entry& entry, Rect source, const SDL_FPoint (&pixels)[4], Color4 tint,
                  bool flipX, bool flipY);
    /// The texture's `source` kept stretched to `target`'s size, where blending
    /// that gives the pixels SDL's scaled copy to `target` gives; else nullptr.
    SDL_Texture* scaledCopy(Texture::Backing::Entry& entry, const SDL_Rect& source, const SDL_Rect& target);
    void applyClip();

    SDL_Renderer* renderer_;
    bool batching_;
    QuadBatch batch_;
    std::shared_ptr<RendererToken> token_;
    Size worldSize_, pixelSize_;
    std::vector<SDL_Rect> clips_;
};

/// A canvas of type `Base` whose drawing is done by a RendererPainter that the
/// derived class installs in its constructor (and resets before freeing what
/// the renderer draws into).
template <class Base>
class PainterCanvas : public Base {
public:
    void drawTexture(const Texture& texture, Rect source, Size quadSize, const Affine& toWorld, Color4 tint,
                     bool flipX, bool flipY) override {
        painter_->drawTexture(texture, source, quadSize, toWorld, tint, flipX, flipY);
    }
    void fillRect(Size size, const Affine& toWorld, Color4 color) override {
        painter_->fillRect(size, toWorld, color);
    }
    void pushClip(Rect worldRect) override { painter_->pushClip(worldRect); }
    void popClip() override { painter_->popClip(); }
    void clear(Color4 color) override { painter_->clear(color); }
    Size pixelSize() const override { return painter_->pixelSize(); }
    Size worldSize() const override { return painter_->worldSize(); }

protected:
    std::unique_ptr<RendererPainter> painter_;
};

}  // namespace engine
