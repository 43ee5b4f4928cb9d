#include "engine/scene/render/ImageFile.h"

#include <SDL.h>
#include <SDL_image.h>

#include <cstring>
#include <fstream>

#include "engine/base/SdlError.h"

namespace engine {

namespace {
uint32_t bigEndian32(const unsigned char* p) {
    return (uint32_t(p[0]) << 24) | (uint32_t(p[1]) << 16) | (uint32_t(p[2]) << 8) | uint32_t(p[3]);
}
}  // namespace

std::optional<std::pair<int, int>> readPngSize(const std::string& path) {
    // Signature (8 bytes), then the IHDR chunk: length, "IHDR", width, height.
    static const unsigned char signature[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
    unsigned char head[24];
    std::ifstream in(path, std::ios::binary);
    if (!in.read(reinterpret_cast<char*>(head), sizeof head)) return std::nullopt;
    if (std::memcmp(head, signature, 8) != 0 || std::memcmp(head + 12, "IHDR", 4) != 0) return std::nullopt;
    uint32_t w = bigEndian32(head + 16), h = bigEndian32(head + 20);
    // The PNG format limits both to 2^31 - 1; zero is invalid.
    if (w == 0 || h == 0 || w > 0x7FFFFFFFu || h > 0x7FFFFFFFu) return std::nullopt;
    return std::make_pair(int(w), int(h));
}

namespace {
/// The rows of an RGBA32 surface, top to bottom, without padding.
DecodedImage copyRows(SDL_Surface* rgba) {
    DecodedImage image;
    image.width = rgba->w;
    image.height = rgba->h;
    image.rgba.resize(size_t(rgba->w) * rgba->h * 4);
    SDL_LockSurface(rgba);
    for (int y = 0; y < rgba->h; ++y)
        std::memcpy(image.rgba.data() + size_t(y) * rgba->w * 4,
                    static_cast<const uint8_t*>(rgba->pixels) + size_t(y) * rgba->pitch, size_t(rgba->w) * 4);
    SDL_UnlockSurface(rgba);
    return image;
}
}  // namespace

std::optional<DecodedImage> decodeImage(const std::string& path, std::string& error) {
    SDL_Surface* loaded = IMG_Load(path.c_str());
    if (!loaded) {
        error = sdlErrorText();
        return std::nullopt;
    }
    // RGBA32 is R, G, B, A in memory order on every byte order. An image
    // decoded straight to it (every RGBA PNG) is copied without a converted twin.
    if (loaded->format->format == SDL_PIXELFORMAT_RGBA32 && !SDL_HasColorKey(loaded)) {
        DecodedImage image = copyRows(loaded);
        SDL_FreeSurface(loaded);
        return image;
    }
    SDL_Surface* rgba = SDL_ConvertSurfaceFormat(loaded, SDL_PIXELFORMAT_RGBA32, 0);
    SDL_FreeSurface(loaded);
    if (!rgba) {
        error = sdlErrorText();
        return std::nullopt;
    }
    DecodedImage image = copyRows(rgba);
    SDL_FreeSurface(rgba);
    return image;
}

}  // namespace engine
