// The system font through fontconfig: the sans-serif face that covers the
// text's characters, with a language hint for CJK text.

#include <fontconfig/fontconfig.h>

#include <cstdlib>
#include <filesystem>
#include <mutex>
#include <string>

#include "engine/scene/render/FontMatch.h"

namespace engine {

namespace {

/// The language hint for fontconfig: the CJK faces differ in their glyph shapes.
const char* languageOf(const std::vector<Utf8Char>& chars) {
    bool han = false;
    for (auto& c : chars) {
        if (c.code >= 0x3040 && c.code <= 0x30FF) return "ja";  // kana
        if (c.code >= 0xAC00 && c.code <= 0xD7AF) return "ko";  // Hangul syllables
        if (c.code >= 0x4E00 && c.code <= 0x9FFF) han = true;
    }
    return han ? "zh-cn" : nullptr;
}

/// Called before fontconfig is first used: it keeps what it read from its
/// configuration until FcFini, which the program's end calls.
void finishFontconfigAtExit() {
    static std::once_flag finiAtExit;
    std::call_once(finiAtExit, [] { std::atexit(FcFini); });
}

}  // namespace

std::optional<FontFace> matchSystemFont(const std::vector<Utf8Char>& chars) {
    std::lock_guard lock(fontMutex());
    finishFontconfigAtExit();
    FcPattern* pattern = FcNameParse(reinterpret_cast<const FcChar8*>("sans-serif"));
    if (!pattern) return std::nullopt;
    FcCharSet* charset = FcCharSetCreate();
    for (auto& c : chars)
        if (c.code >= 0x80) FcCharSetAddChar(charset, FcChar32(c.code));
    FcPatternAddCharSet(pattern, FC_CHARSET, charset);
    FcCharSetDestroy(charset);
    if (const char* lang = languageOf(chars)) FcPatternAddString(pattern, FC_LANG, reinterpret_cast<const FcChar8*>(lang));
    FcConfigSubstitute(nullptr, pattern, FcMatchPattern);
    FcDefaultSubstitute(pattern);
    FcResult result = FcResultNoMatch;
    FcPattern* match = FcFontMatch(nullptr, pattern, &result);
    FcPatternDestroy(pattern);
    if (!match) return std::nullopt;
    std::optional<FontFace> face;
    FcChar8* file = nullptr;
    int index = 0;
    if (FcPatternGetString(match, FC_FILE, 0, &file) == FcResultMatch) {
        FcPatternGetInteger(match, FC_INDEX, 0, &index);
        face = FontFace{reinterpret_cast<const char*>(file), index};
    }
    FcPatternDestroy(match);
    return face;
}

bool addFontFolder(const std::string& folder) {
    std::error_code ec;
    if (!std::filesystem::is_directory(folder, ec)) return false;
    std::lock_guard lock(fontMutex());
    finishFontconfigAtExit();
    const FcChar8* dir = reinterpret_cast<const FcChar8*>(folder.c_str());
    if (!FcConfigAppFontAddDir(nullptr, dir)) return false;
    // Fontconfig accepts an empty folder too: it counts only with a font in it.
    FcFontSet* fonts = FcConfigGetFonts(nullptr, FcSetApplication);
    if (!fonts) return false;
    const std::string prefix = folder + "/";
    for (int i = 0; i < fonts->nfont; ++i) {
        FcChar8* file = nullptr;
        if (FcPatternGetString(fonts->fonts[i], FC_FILE, 0, &file) == FcResultMatch &&
            std::string(reinterpret_cast<const char*>(file)).rfind(prefix, 0) == 0)
            return true;
    }
    return false;
}

const char* noSystemFontMessage() { return "fontconfig finds no system font"; }

}  // namespace engine
