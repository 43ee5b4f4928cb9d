#include "engine/scene/render/FontLibrary.h"

#include <algorithm>
#include <cstdlib>
#include <map>
#include <memory>
#include <mutex>

#include "engine/base/Log.h"
#include "engine/base/SdlError.h"
#include "engine/scene/render/FontMatch.h"
#include "engine/scene/render/Utf8.h"

namespace engine {

// FreeType's library object (inside SDL_ttf) and fontconfig are shared by all
// threads: opening and closing faces, and font matching, happen under this lock.
std::mutex& fontMutex() {
    static std::mutex mutex;
    return mutex;
}

namespace {

bool ttfReady() {
    static std::once_flag once;
    static bool ready = false;
    std::call_once(once, [] {
        ready = TTF_Init() == 0;
        if (!ready) logLine("Label: cannot start SDL_ttf: %s", sdlErrorText().c_str());
    });
    return ready;
}

struct FontCloser {
    void operator()(TTF_Font* font) const {
        std::lock_guard lock(fontMutex());
        TTF_CloseFont(font);
    }
};
using FontHandle = std::unique_ptr<TTF_Font, FontCloser>;

}  // namespace

TTF_Font* openFont(const FontFace& face, int pixelSize) {
    thread_local std::map<std::pair<FontFace, int>, FontHandle> fonts;
    auto key = std::make_pair(face, pixelSize);
    auto it = fonts.find(key);
    if (it != fonts.end()) return it->second.get();
    TTF_Font* font = nullptr;
    if (ttfReady()) {
        std::lock_guard lock(fontMutex());
        font = TTF_OpenFontIndex(face.file.c_str(), pixelSize, face.index);
    }
    // Failures are remembered too, so a broken file is tried (and logged) once.
    if (!font) logLine("Label: cannot open font \"%s\": %s", face.file.c_str(), sdlErrorText().c_str());
    return fonts.emplace(key, FontHandle(font)).first->second.get();
}

std::optional<char32_t> firstMissingGlyph(TTF_Font* font, const std::vector<Utf8Char>& chars) {
    for (const Utf8Char& c : chars)
        if (c.code >= 0x80 && !TTF_GlyphIsProvided32(font, Uint32(c.code))) return c.code;
    return std::nullopt;
}

std::optional<FontFace> systemFontFor(const std::string& text) {
    // Keyed by the characters beyond ASCII, which every sans-serif face covers.
    auto chars = splitUtf8(text);
    std::u32string key;
    for (auto& c : chars)
        if (c.code >= 0x80) key.push_back(c.code);
    std::sort(key.begin(), key.end());
    key.erase(std::unique(key.begin(), key.end()), key.end());
    thread_local std::map<std::u32string, std::optional<FontFace>> matches;
    auto it = matches.find(key);
    if (it != matches.end()) return it->second;
    auto face = matchSystemFont(chars);
    if (!face) logLine("Label: %s", noSystemFontMessage());
    // The best face may still lack some: the text then shows empty boxes.
    TTF_Font* font = face ? openFont(*face, 16) : nullptr;
    if (auto missing = font ? firstMissingGlyph(font, chars) : std::nullopt)
        logLine("Label: no system font has a glyph for U+%04X (%s has none)", unsigned(*missing), face->file.c_str());
    matches.emplace(key, face);
    return face;
}

bool addProgramFonts(const std::string& folder) { return addFontFolder(folder); }

}  // namespace engine
