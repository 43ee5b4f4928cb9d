#pragma once
// What nodes draw on. World space is the design resolution (origin lower left,
// y up); the canvas maps it to its pixels. The window and the headless
// offscreen image are both canvases, and so is a render texture while it renders.

#include <memory>
#include <string>
#include <vector>

#include "engine/base/Color.h"
#include "engine/base/Geometry.h"
#include "engine/scene/Texture.h"

namespace engine { class Node; }

namespace engine {

class Canvas {
public:
    virtual ~Canvas() = default;

    /// Draws the `source` rectangle of `texture` (pixels; y measured from the
    /// image's top row) as a quad of `quadSize` units whose lower-left corner is
    /// the node-space origin of `toWorld`. `tint` multiplies colours and alpha.
    /// Flips mirror the source inside the quad.
    virtual void drawTexture(const Texture& texture, Rect source, Size quadSize, const Affine& toWorld,
                             Color4 tint, bool flipX, bool flipY) = 0;
    /// Fills the rectangle (0, 0, size) of node space.
    virtual void fillRect(Size size, const Affine& toWorld, Color4 color) = 0;
    /// Restricts drawing to a world-space rectangle until popClip (nests by intersection).
    virtual void pushClip(Rect worldRect) = 0;
    virtual void popClip() = 0;
    /// Clears everything to `color`.
    virtual void clear(Color4 color) = 0;
    /// The pixel size of what this canvas draws into.
    virtual Size pixelSize() const = 0;
    /// The size of the world rectangle stretched over those pixels.
    virtual Size worldSize() const = 0;
};

/// A canvas that draws into an RGBA image in memory (software rendering). The
/// headless platform draws its frames on one; render textures use one too.
class OffscreenCanvas : public Canvas {
public:
    /// The pixels drawn so far, RGBA rows top to bottom.
    virtual std::vector<uint8_t> readPixels() = 0;
};

/// An offscreen canvas of `pixelWidth` × `pixelHeight` pixels that shows the
/// world rectangle (0, 0, worldSize), stretched on both axes.
std::unique_ptr<OffscreenCanvas> createOffscreenCanvas(int pixelWidth, int pixelHeight, Size worldSize);

/// Renders a node tree into an offscreen RGBA image of `pixelWidth` × `pixelHeight`
/// pixels showing the world rectangle (worldOrigin, worldSize). Returns rows top
/// to bottom. Used by render textures, screenshots and the headless platform.
std::vector<uint8_t> renderToPixels(Node& root, Size worldSize, int pixelWidth, int pixelHeight,
                                    Color4 clearColor, Vec2 worldOrigin = {});

/// Writes RGBA8 pixels (rows top to bottom) as a PNG with alpha, atomically.
/// Returns false (and logs why) on failure.
bool savePng(const std::string& path, int width, int height, const std::vector<uint8_t>& rgba);

}  // namespace engine
