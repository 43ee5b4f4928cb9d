#pragma once
// A sprite shows a rectangle (a frame) of a texture at its content size.

#include <string>

#include "engine/scene/Node.h"
#include "engine/scene/Texture.h"

namespace engine {

/// A rectangle of a texture, in the texture's pixels (y from the top row).
struct SpriteFrame {
    TexturePtr texture;
    Rect rect;
    /// The whole texture of an image file (nullptr texture when it cannot load).
    static SpriteFrame fromFile(const std::string& path);
    /// A rectangle of an image file.
    static SpriteFrame fromFile(const std::string& path, Rect rect);
};

class Sprite : public Node {
public:
    /// A sprite without a texture (draws nothing; content size 0).
    static std::shared_ptr<Sprite> create();
    /// A sprite of a whole image file, through the texture cache. A missing file
    /// gives an empty sprite and a log line, never nullptr.
    static std::shared_ptr<Sprite> create(const std::string& path);
    /// A sprite of one rectangle of an image file.
    static std::shared_ptr<Sprite> create(const std::string& path, Rect rect);
    /// A sprite of a frame.
    static std::shared_ptr<Sprite> create(const SpriteFrame& frame);
    /// A sprite of a whole texture.
    static std::shared_ptr<Sprite> create(TexturePtr texture);
    Sprite();

    /// (Re)initialises from an image file; false when it cannot be loaded.
    bool initWithFile(const std::string& path);
    /// Changes the texture, showing all of it; the content size follows.
    void setTexture(const std::string& path);
    void setTexture(TexturePtr texture);
    /// Shows a rectangle of the current texture; the content size follows.
    void setTextureRect(Rect rect);
    /// Shows a frame (texture and rectangle).
    void setFrame(const SpriteFrame& frame);
    SpriteFrame frame() const { return {texture_, rect_}; }
    const TexturePtr& texture() const { return texture_; }
    Rect textureRect() const { return rect_; }

    void setFlippedX(bool f) { flipX_ = f; }
    void setFlippedY(bool f) { flipY_ = f; }
    bool isFlippedX() const { return flipX_; }
    bool isFlippedY() const { return flipY_; }

    void draw(Canvas& canvas, const Affine& toWorld) override;

private:
    TexturePtr texture_;
    Rect rect_;
    bool flipX_ = false, flipY_ = false;
};

using SpritePtr = std::shared_ptr<Sprite>;

}  // namespace engine
