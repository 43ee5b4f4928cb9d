/*
 * Shows a rectangle of a texture as a node whose content size follows that rectangle. Every way of
 * giving a sprite a picture ends in setFrame(), which stores the texture and hands the rectangle
 * to setTextureRect(), so texture, rectangle and size change together. Image files come through
 * the shared texture cache, and a failed load leaves an empty sprite that draw() skips.
 */
#include "engine/scene/Sprite.h"

#include "engine/scene/Canvas.h"

namespace engine {

namespace {
Rect wholeOf(const TexturePtr& texture) {
    return texture ? Rect(0, 0, float(texture->width()), float(texture->height())) : Rect();
}
}  // namespace

SpriteFrame SpriteFrame::fromFile(const std::string& path) {
    TexturePtr texture = TextureCache::instance().get(path);
    return {texture, wholeOf(texture)};
}

SpriteFrame SpriteFrame::fromFile(const std::string& path, Rect rect) {
    TexturePtr texture = TextureCache::instance().get(path);
    // Without a texture the requested rectangle is dropped, so a failed load has no size.
    return {texture, texture ? rect : Rect()};
}

Sprite::Sprite() { setAnchorPoint(Vec2(0.5f, 0.5f)); }

std::shared_ptr<Sprite> Sprite::create() { return std::make_shared<Sprite>(); }

std::shared_ptr<Sprite> Sprite::create(const std::string& path) {
    auto sprite = create();
    sprite->initWithFile(path);
    return sprite;
}

std::shared_ptr<Sprite> Sprite::create(const std::string& path, Rect rect) {
    return create(SpriteFrame::fromFile(path, rect));
}

std::shared_ptr<Sprite> Sprite::create(const SpriteFrame& frame) {
    auto sprite = create();
    sprite->setFrame(frame);
    return sprite;
}

std::shared_ptr<Sprite> Sprite::create(TexturePtr texture) {
    auto sprite = create();
    sprite->setTexture(std::move(texture));
    return sprite;
}

bool Sprite::initWithFile(const std::string& path) {
    // The cache logs a file that cannot be loaded; the sprite is then empty.
    TexturePtr texture = TextureCache::instance().get(path);
    // Runs even when loading failed, so the previous picture is cleared rather than kept.
    setTexture(texture);
    return texture != nullptr;
}

void Sprite::setTexture(const std::string& path) { initWithFile(path); }

void Sprite::setTexture(TexturePtr texture) { setFrame({texture, wholeOf(texture)}); }

void Sprite::setTextureRect(Rect rect) {
    rect_ = rect;
    // Replaces any content size set earlier; to stretch the picture, set the size after the
    // rectangle.
    setContentSize(rect.size);
}

void Sprite::setFrame(const SpriteFrame& frame) {
    texture_ = frame.texture;
    setTextureRect(texture_ ? frame.rect : Rect());
}

void Sprite::draw(Canvas& canvas, const Affine& toWorld) {
    if (!texture_ || rect_.size.width <= 0 || rect_.size.height <= 0) return;
    Color3 c = color();
    // rect_ selects the pixels and contentSize() the drawn size: a 32 x 32 rectangle with content
    // size 64 x 64 appears doubled.
    canvas.drawTexture(*texture_, rect_, contentSize(), toWorld, {c.r, c.g, c.b, opacity()}, flipX_, flipY_);
}

}  // namespace engine
