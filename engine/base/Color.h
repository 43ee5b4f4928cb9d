#pragma once
// Colours as 8-bit channels.

#include <cstdint>

namespace engine {

/// An opaque colour.
struct Color3 {
    uint8_t r = 255, g = 255, b = 255;
    constexpr bool operator==(const Color3&) const = default;
};

/// A colour with alpha (255 = opaque).
struct Color4 {
    uint8_t r = 255, g = 255, b = 255, a = 255;
    constexpr bool operator==(const Color4&) const = default;
};

namespace colors {
inline constexpr Color3 white{255, 255, 255};
inline constexpr Color3 black{0, 0, 0};
}  // namespace colors

}  // namespace engine
