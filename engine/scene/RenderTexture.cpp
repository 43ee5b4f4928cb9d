/*
 * Renders a node tree off screen into a texture whose pixels are replaced in place by each render,
 * so the texture pointer stays the same. Rendering yields upright rows, which are flipped before
 * they are stored; saving flips them back.
 */
#include "engine/scene/RenderTexture.h"

#include <algorithm>
#include <cstring>

#include "engine/io/FileUtils.h"
#include "engine/platform/Platform.h"
#include "engine/scene/Canvas.h"
#include "engine/scene/Director.h"

namespace engine {

namespace {
/// The same image with its rows in the opposite order.
std::vector<uint8_t> flipRows(const std::vector<uint8_t>& rgba, int width, int height) {
    std::vector<uint8_t> out(rgba.size());
    size_t row = size_t(width) * 4;
    // Needs width * height * 4 bytes in `rgba`, as memcpy checks nothing. With height 3, row 0
    // lands in row 2 and row 1 stays put.
    for (int y = 0; y < height; ++y) std::memcpy(out.data() + (height - 1 - y) * row, rgba.data() + y * row, row);
    return out;
}
}  // namespace

std::shared_ptr<RenderTexture> RenderTexture::create(int width, int height) {
    auto rt = std::make_shared<RenderTexture>();
    // One pixel per design unit.
    rt->width_ = std::max(0, width);
    rt->height_ = std::max(0, height);
    // Empty pixels make a blank texture, which reads as transparent until something is rendered.
    rt->texture_ = Texture::fromPixels(rt->width_, rt->height_, {});
    return rt;
}

std::shared_ptr<RenderTexture> RenderTexture::create(int width, int height, Rect area) {
    auto rt = create(width, height);
    rt->area_ = area;
    return rt;
}

void RenderTexture::renderRunningScene() {
    // A platform that never draws (a headless one with rendering off) leaves the image as it is.
    Platform* platform = Director::instance().platform();
    // Only a platform without a canvas stops here; with no platform set, rendering goes ahead.
    if (platform && !platform->canvas()) return;
    Scene* scene = Director::instance().runningScene();
    if (scene) {
        render(*scene);
    } else {
        // updatePixels pads the empty vector with zeros, so the previous picture is cleared.
        texture_->updatePixels({});
    }
}

void RenderTexture::render(Node& root) {
    if (width_ == 0 || height_ == 0) return;
    const Size win = Director::instance().winSize();
    // Without a fixed area the design size is read at each render, so it follows a resize.
    const Rect area = area_.value_or(Rect(0, 0, win.width, win.height));
    auto upright = renderToPixels(root, area.size, width_, height_, {0, 0, 0, 0}, area.origin);
    texture_->updatePixels(flipRows(upright, width_, height_));
}

bool RenderTexture::saveToFile(const std::string& path) const {
    std::string full = !path.empty() && path[0] == '/' ? path : FileUtils::instance().writablePath() + path;
    return savePng(full, width_, height_, flipRows(texture_->pixels(), width_, height_));
}

SpritePtr RenderTexture::makeSprite() const { return Sprite::create(texture_); }

}  // namespace engine
