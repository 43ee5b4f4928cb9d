// The system font from a fixed list of font files, set by the build
// (POMU_FONT_FILES, separated by ':'): the first face that has a glyph for
// every character of the text, else the first face that opens. Files that
// are not there are left out (the list names those of node's host and those
// of a page's data; each program has only one set).

#include <unistd.h>

#include <sstream>
#include <string>

#include "engine/scene/render/FontMatch.h"

namespace engine {

namespace {

std::vector<FontFace> listedFaces() {
    std::vector<FontFace> faces;
    std::istringstream list(POMU_FONT_FILES);
    std::string file;
    while (std::getline(list, file, ':'))
        if (!file.empty() && ::access(file.c_str(), R_OK) == 0) faces.push_back(FontFace{file, 0});
    return faces;
}

bool covers(TTF_Font* font, const std::vector<Utf8Char>& chars) {
    for (const Utf8Char& c : chars)
        if (c.code >= 0x80 && !TTF_GlyphIsProvided32(font, Uint32(c.code))) return false;
    return true;
}

}  // namespace

std::optional<FontFace> matchSystemFont(const std::vector<Utf8Char>& chars) {
    static const std::vector<FontFace> faces = listedFaces();
    std::optional<FontFace> fallback;
    for (const FontFace& face : faces) {
        // The size does not matter for the glyph check; the labels' cache keeps the face open.
        TTF_Font* font = openFont(face, 16);
        if (!font) continue;
        if (covers(font, chars)) return face;
        if (!fallback) fallback = face;
    }
    return fallback;
}

const char* noSystemFontMessage() { return "no font of the build's font list opens"; }

}  // namespace engine
