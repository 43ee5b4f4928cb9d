#pragma once
// Reading image files: the size from a PNG header without decoding, and full
// decoding to RGBA8 with SDL_image.

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace engine {

struct DecodedImage {
    int width = 0, height = 0;
    std::vector<uint8_t> rgba;  ///< rows top to bottom
};

/// The width and height stored in a PNG file's IHDR chunk; nullopt when the
/// file cannot be read or is not a PNG.
std::optional<std::pair<int, int>> readPngSize(const std::string& path);

/// Decodes any image SDL_image reads into RGBA8; nullopt (SDL's reason in
/// `error`) when it cannot.
std::optional<DecodedImage> decodeImage(const std::string& path, std::string& error);

}  // namespace engine
