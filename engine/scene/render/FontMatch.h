#pragma once
// Private to the font library: finding the system font for a text. The build
// picks one backend: fontconfig/ (the desktop's font configuration) or
// fontlist/ (a fixed list of font files, for builds without fontconfig such
// as the WebAssembly one).

#include <mutex>
#include <optional>
#include <vector>

#include "engine/scene/render/FontLibrary.h"
#include "engine/scene/render/Utf8.h"

namespace engine {

/// Held while FreeType faces are opened or closed and while fonts are matched.
std::mutex& fontMutex();

/// The face that best covers `chars`; nullopt when there is no font at all.
std::optional<FontFace> matchSystemFont(const std::vector<Utf8Char>& chars);

/// What the log says when matchSystemFont finds nothing.
const char* noSystemFontMessage();

}  // namespace engine
