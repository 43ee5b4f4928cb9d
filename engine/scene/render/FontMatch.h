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

/// The first of `chars` beyond ASCII that `font` has no glyph for; nullopt when it has them all.
std::optional<char32_t> firstMissingGlyph(TTF_Font* font, const std::vector<Utf8Char>& chars);

/// Adds the fonts in `folder` to those matchSystemFont chooses from.
bool addFontFolder(const std::string& folder);

/// What the log says when matchSystemFont finds nothing.
const char* noSystemFontMessage();

}  // namespace engine
