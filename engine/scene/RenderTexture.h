#pragma once
// An offscreen image that a scene can be rendered into.
//
// Like the design space, the image's rows run bottom to top: a sprite made of
// it shows the picture upside down unless flipped vertically, and a texture
// rectangle's y counts from the picture's bottom. Saving writes it upright.

#include <optional>
#include <string>

#include "engine/scene/Sprite.h"

namespace engine {

class RenderTexture {
public:
    /// An image of width × height pixels showing the whole design area
    /// (one pixel per design unit when the sizes match).
    static std::shared_ptr<RenderTexture> create(int width, int height);
    /// An image of width × height pixels showing the rectangle `area` of the
    /// design space, stretched to fill it.
    static std::shared_ptr<RenderTexture> create(int width, int height, Rect area);

    /// Renders the director's running scene into the image (nothing when the
    /// director's platform never draws).
    void renderRunningScene();
    /// Renders any node tree into the image.
    void render(Node& root);
    /// Writes the image upright as a PNG with alpha to `path` (absolute, or
    /// relative to the writable directory), atomically. False on failure.
    bool saveToFile(const std::string& path) const;
    /// The image as a texture (rows bottom to top, see above).
    const TexturePtr& texture() const { return texture_; }
    /// A new sprite of the whole image.
    SpritePtr makeSprite() const;
    int width() const { return width_; }
    int height() const { return height_; }

private:
    int width_ = 0, height_ = 0;
    std::optional<Rect> area_;  ///< the design area shown; none: the whole of it
    TexturePtr texture_;
};

using RenderTexturePtr = std::shared_ptr<RenderTexture>;

}  // namespace engine
