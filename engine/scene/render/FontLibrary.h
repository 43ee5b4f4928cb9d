#pragma once
// TrueType fonts for labels: opening them (cached per thread) and finding the
// system font for a text (through fontconfig, or the build's font list where
// there is no fontconfig).

#include <SDL_ttf.h>

#include <optional>
#include <string>

namespace engine {

/// A face of a font file (collections such as .ttc hold several).
struct FontFace {
    std::string file;
    long index = 0;
    bool operator<(const FontFace& o) const { return file != o.file ? file < o.file : index < o.index; }
};

/// The face opened at `pixelSize`, cached for the calling thread; nullptr when
/// the file cannot be opened as a font.
TTF_Font* openFont(const FontFace& face, int pixelSize);

/// The system's sans-serif face that best covers the characters of `text`
/// (so Japanese, Korean and Chinese text gets a CJK font); nullopt when
/// there is no font at all.
std::optional<FontFace> systemFontFor(const std::string& text);

/// Makes the font files in `folder` candidates for the system font beside the
/// system's own: a program's fonts for the characters a system may have no
/// font for (a cut-down CJK font). Call it before the first label is laid
/// out. False, adding nothing, when the folder does not exist or holds no font.
bool addProgramFonts(const std::string& folder);

}  // namespace engine
