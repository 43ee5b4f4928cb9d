#pragma once
// Textures (images in memory) and the cache that shares them by path.

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "engine/base/Geometry.h"

namespace engine {

/// An RGBA image. Pixel data is loaded on first use by the renderer (a run that
/// never draws never decodes images); the size is known at once.
class Texture {
public:
    /// A texture of an image file (PNG) found through the search paths; nullptr
    /// (and a log line) when the file is missing or not an image.
    static std::shared_ptr<Texture> fromFile(const std::string& path);
    /// A texture of RGBA8 pixels, rows top to bottom, 4 bytes per pixel.
    static std::shared_ptr<Texture> fromPixels(int width, int height, std::vector<uint8_t> rgba);
    ~Texture();

    int width() const { return width_; }
    int height() const { return height_; }
    Size size() const { return Size(float(width_), float(height_)); }
    /// The resolved file path, or "" for pixel textures.
    const std::string& path() const { return path_; }
    /// RGBA8 pixels, rows top to bottom (decoded on demand).
    const std::vector<uint8_t>& pixels() const;
    /// Lets go of the decoded pixels of a picture read from a file, as a
    /// renderer does once it holds its own copy; the next pixels() decodes the
    /// file again. Pixels that came from memory (or replaced the file's) stay.
    void dropDecodedPixels() const;
    /// Replaces the pixels (same size, RGBA8, rows top to bottom); everything
    /// drawn with this texture afterwards shows the new image.
    void updatePixels(std::vector<uint8_t> rgba);

    /// A number that names this texture's pixels: no other texture has it, and
    /// updatePixels gives a new one (a frame that draws the same stamps in the
    /// same places shows the same picture).
    uint64_t contentStamp() const { return stamp_; }

    /// Renderer-private handle; the renderer owns what it stores here.
    struct Backing;
    Backing* backing() const { return backing_.get(); }
    void setBacking(std::unique_ptr<Backing> b);

private:
    Texture();
    int width_ = 0, height_ = 0;
    std::string path_;
    mutable std::vector<uint8_t> pixels_;
    mutable bool decoded_ = false;
    bool fromFile_ = false;  // the pixels are the file's, so they can be decoded again
    uint64_t stamp_;
    std::unique_ptr<Backing> backing_;
};

using TexturePtr = std::shared_ptr<Texture>;

/// Shares textures by key (the path as given). One cache per engine thread.
class TextureCache {
public:
    static TextureCache& instance();
    /// The cached texture for `path`, loading it on the first request; nullptr
    /// when the file cannot be loaded.
    TexturePtr get(const std::string& path);
    /// Stores a texture under a key of the caller's choice.
    void put(const std::string& key, TexturePtr texture);
    /// Forgets the texture under `key` (so the next get reloads the file).
    void remove(const std::string& key);
    /// Forgets everything.
    void clear();
    bool contains(const std::string& key) const;

private:
    std::map<std::string, TexturePtr> textures_;
};

}  // namespace engine
