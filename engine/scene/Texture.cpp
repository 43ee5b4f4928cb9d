#include "engine/scene/Texture.h"

#include <algorithm>
#include <atomic>

#include "engine/base/Log.h"
#include "engine/io/FileUtils.h"
#include "engine/scene/render/ImageFile.h"
#include "engine/scene/render/TextureBacking.h"

namespace engine {

namespace {
// Larger images are refused rather than allocated (a damaged header can claim billions of pixels).
constexpr int kMaxTextureSide = 16384;

/// The next content stamp; shared by every thread, so no two textures ever share one.
uint64_t nextContentStamp() {
    static std::atomic<uint64_t> next{1};
    return next.fetch_add(1, std::memory_order_relaxed);
}
}  // namespace

Texture::Texture() : stamp_(nextContentStamp()) {}

Texture::~Texture() = default;

std::shared_ptr<Texture> Texture::fromFile(const std::string& path) {
    std::string full = FileUtils::instance().fullPath(path);
    if (full.empty()) {
        logLine("Texture: cannot find image \"%s\"", path.c_str());
        return nullptr;
    }
    std::shared_ptr<Texture> texture(new Texture());
    texture->path_ = full;
    texture->fromFile_ = true;
    if (auto size = readPngSize(full)) {
        if (size->first > kMaxTextureSide || size->second > kMaxTextureSide) {
            logLine("Texture: image \"%s\" is too large (%dx%d)", full.c_str(), size->first, size->second);
            return nullptr;
        }
        // A PNG: the size is known now, the pixels are decoded when first drawn.
        texture->width_ = size->first;
        texture->height_ = size->second;
        return texture;
    }
    // Any other format SDL_image reads is decoded at once to learn its size.
    std::string error;
    auto image = decodeImage(full, error);
    if (!image) {
        logLine("Texture: cannot read image \"%s\": %s", full.c_str(), error.c_str());
        return nullptr;
    }
    texture->width_ = image->width;
    texture->height_ = image->height;
    texture->pixels_ = std::move(image->rgba);
    texture->decoded_ = true;
    return texture;
}

std::shared_ptr<Texture> Texture::fromPixels(int width, int height, std::vector<uint8_t> rgba) {
    std::shared_ptr<Texture> texture(new Texture());
    texture->width_ = std::max(0, width);
    texture->height_ = std::max(0, height);
    // A blank picture gets its transparent bytes only once something reads them: a
    // render texture that a headless game never draws into costs no memory.
    if (rgba.empty()) return texture;
    texture->decoded_ = true;
    texture->pixels_ = std::move(rgba);
    // Missing bytes read as transparent black, extra ones are dropped.
    texture->pixels_.resize(size_t(texture->width_) * texture->height_ * 4, 0);
    return texture;
}

const std::vector<uint8_t>& Texture::pixels() const {
    if (decoded_) return pixels_;
    decoded_ = true;
    if (path_.empty()) {  // a blank pixel texture (see fromPixels)
        pixels_.assign(size_t(width_) * height_ * 4, 0);
        return pixels_;
    }
    std::string error;
    auto image = decodeImage(path_, error);
    if (!image) {
        logLine("Texture: cannot decode image \"%s\": %s", path_.c_str(), error.c_str());
    } else if (image->width != width_ || image->height != height_) {
        logLine("Texture: image \"%s\" decodes to %dx%d, its header says %dx%d", path_.c_str(), image->width,
                image->height, width_, height_);
    } else {
        pixels_ = std::move(image->rgba);
    }
    // A broken image draws as transparent pixels of the announced size.
    pixels_.resize(size_t(width_) * height_ * 4, 0);
    return pixels_;
}

void Texture::dropDecodedPixels() const {
    if (!fromFile_ || !decoded_) return;
    std::vector<uint8_t>().swap(pixels_);
    decoded_ = false;
}

void Texture::updatePixels(std::vector<uint8_t> rgba) {
    rgba.resize(size_t(width_) * height_ * 4, 0);
    pixels_ = std::move(rgba);
    decoded_ = true;
    fromFile_ = false;
    stamp_ = nextContentStamp();
    // Renderers upload the new pixels on their next draw.
    backing_.reset();
}

void Texture::setBacking(std::unique_ptr<Backing> b) { backing_ = std::move(b); }

// ---- TextureCache -----------------------------------------------------------

TextureCache& TextureCache::instance() {
    thread_local TextureCache cache;
    return cache;
}

TexturePtr TextureCache::get(const std::string& path) {
    auto it = textures_.find(path);
    if (it != textures_.end()) return it->second;
    // Failures are not remembered: a file written later (a screenshot) loads then.
    TexturePtr texture = Texture::fromFile(path);
    if (texture) textures_[path] = texture;
    return texture;
}

void TextureCache::put(const std::string& key, TexturePtr texture) { textures_[key] = std::move(texture); }

void TextureCache::remove(const std::string& key) { textures_.erase(key); }

void TextureCache::clear() { textures_.clear(); }

bool TextureCache::contains(const std::string& key) const { return textures_.count(key) != 0; }

}  // namespace engine
