/*
 * Renders a node tree into RGBA bytes in memory through SDL's software renderer. renderToPixels
 * creates a canvas, clears it, lets the tree draw itself into it and copies the bytes out. The
 * SDL-backed canvas is usable only if its constructor managed to set up painter_. Otherwise
 * createOffscreenCanvas hands back one that ignores drawing and reads as zeros, so callers get a
 * canvas either way.
 */
#include "engine/scene/Canvas.h"

#include <SDL.h>

#include <algorithm>
#include <cstring>

#include "engine/base/Log.h"
#include "engine/base/SdlError.h"
#include "engine/scene/Node.h"
#include "engine/scene/render/RendererPainter.h"

namespace engine {

namespace {

/// Software rendering into an RGBA surface; needs no video subsystem.
class SurfaceCanvas final : public PainterCanvas<OffscreenCanvas> {
public:
    SurfaceCanvas(int width, int height, Size worldSize)
        : surface_(SDL_CreateRGBSurfaceWithFormat(0, width, height, 32, SDL_PIXELFORMAT_RGBA32)) {
        SDL_Renderer* renderer = surface_ ? SDL_CreateSoftwareRenderer(surface_) : nullptr;
        // On failure painter_ stays null, which is what ok() tests. The constructor still returns
        // normally, so the destructor runs and frees a surface that was made before the renderer
        // failed.
        if (!renderer) {
            logLine("Canvas: cannot make a %dx%d offscreen image: %s", width, height, sdlErrorText().c_str());
            return;
        }
        painter_ = std::make_unique<RendererPainter>(renderer, worldSize, Size(float(width), float(height)));
    }
    ~SurfaceCanvas() override {
        painter_.reset();  // the renderer goes before the surface it draws into
        SDL_FreeSurface(surface_);
    }
    bool ok() const { return painter_ != nullptr; }

    std::vector<uint8_t> readPixels() override {
        // Two queues are emptied in this order: first what the painter still holds goes to the
        // renderer, then the renderer's own batched commands reach the surface. Copying earlier
        // could miss the last draws.
        painter_->flush();
        SDL_RenderFlush(painter_->renderer());
        std::vector<uint8_t> out(size_t(surface_->w) * surface_->h * 4);
        SDL_LockSurface(surface_);
        // Rows are copied one at a time because the surface's pitch may be larger than width * 4,
        // while the result is tightly packed: at width 3, row 2 starts at byte 24 of `out`.
        for (int y = 0; y < surface_->h; ++y)
            std::memcpy(out.data() + size_t(y) * surface_->w * 4,
                        static_cast<const uint8_t*>(surface_->pixels) + size_t(y) * surface_->pitch,
                        size_t(surface_->w) * 4);
        SDL_UnlockSurface(surface_);
        return out;
    }

private:
    SDL_Surface* surface_;
};

/// Draws nothing; stands in when an offscreen image cannot be made.
class NullCanvas final : public OffscreenCanvas {
public:
    NullCanvas(int width, int height, Size worldSize) : width_(width), height_(height), world_(worldSize) {}
    void drawTexture(const Texture&, Rect, Size, const Affine&, Color4, bool, bool) override {}
    void fillRect(Size, const Affine&, Color4) override {}
    void pushClip(Rect) override {}
    void popClip() override {}
    void clear(Color4) override {}
    Size pixelSize() const override { return Size(float(width_), float(height_)); }
    Size worldSize() const override { return world_; }
    // Has the same length as a real image of this size, so 2 x 3 pixels give 24 zero bytes.
    std::vector<uint8_t> readPixels() override { return std::vector<uint8_t>(size_t(width_) * height_ * 4, 0); }

private:
    int width_, height_;
    Size world_;
};

}  // namespace

std::unique_ptr<OffscreenCanvas> createOffscreenCanvas(int pixelWidth, int pixelHeight, Size worldSize) {
    // A zero or negative size becomes 1, so neither canvas is built with an empty or negative
    // extent.
    pixelWidth = std::max(1, pixelWidth);
    pixelHeight = std::max(1, pixelHeight);
    auto canvas = std::make_unique<SurfaceCanvas>(pixelWidth, pixelHeight, worldSize);
    if (canvas->ok()) return canvas;
    return std::make_unique<NullCanvas>(pixelWidth, pixelHeight, worldSize);
}

std::vector<uint8_t> renderToPixels(Node& root, Size worldSize, int pixelWidth, int pixelHeight,
                                    Color4 clearColor, Vec2 worldOrigin) {
    // Checked before the canvas is made, since createOffscreenCanvas would raise the size to 1 and
    // yield pixels instead of an empty result.
    if (pixelWidth <= 0 || pixelHeight <= 0) return {};
    auto canvas = createOffscreenCanvas(pixelWidth, pixelHeight, worldSize);
    canvas->clear(clearColor);
    // A node inside a tree is drawn where it stands in the world, moved so
    // that the rectangle's origin is the canvas's.
    Affine shift = Affine::identity();
    // With worldOrigin (100, 50), a point at world (120, 80) lands at (20, 30) on the canvas.
    shift.tx = -worldOrigin.x;
    shift.ty = -worldOrigin.y;
    Affine parentToWorld = shift * (root.parent() ? root.parent()->nodeToWorldTransform() : Affine::identity());
    root.visit(*canvas, parentToWorld);
    return canvas->readPixels();
}

}  // namespace engine
