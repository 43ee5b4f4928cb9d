// The system font from a fixed list of font files, set by the build
// (POMU_FONT_FILES, separated by ':'): the first face that has a glyph for
// every character of the text, else the first face that opens. Files that
// are not there are left out (the list names those of node's host and those
// of a page's data; each program has only one set). A program's own fonts
// (addFontFolder) come after the list.

#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <sstream>
#include <string>

#include "engine/scene/render/FontMatch.h"

namespace engine {

namespace {

/// The list's faces that are there, then those added from folders.
std::vector<FontFace>& faces() {
    static std::vector<FontFace> faces = [] {
        std::vector<FontFace> listed;
        std::istringstream list(POMU_FONT_FILES);
        std::string file;
        while (std::getline(list, file, ':'))
            if (!file.empty() && ::access(file.c_str(), R_OK) == 0) listed.push_back(FontFace{file, 0});
        return listed;
    }();
    return faces;
}

}  // namespace

std::optional<FontFace> matchSystemFont(const std::vector<Utf8Char>& chars) {
    std::optional<FontFace> fallback;
    for (const FontFace& face : faces()) {
        // The size does not matter for the glyph check; the labels' cache keeps the face open.
        TTF_Font* font = openFont(face, 16);
        if (!font) continue;
        if (!firstMissingGlyph(font, chars)) return face;
        if (!fallback) fallback = face;
    }
    return fallback;
}

bool addFontFolder(const std::string& folder) {
    std::error_code ec;
    std::vector<FontFace> added;
    for (const auto& entry : std::filesystem::directory_iterator(folder, ec))
        if (entry.is_regular_file(ec) && ::access(entry.path().c_str(), R_OK) == 0)
            added.push_back(FontFace{entry.path().string(), 0});
    // In name order, so that the choice does not depend on the folder's order.
    std::sort(added.begin(), added.end());
    faces().insert(faces().end(), added.begin(), added.end());
    return !added.empty();
}

const char* noSystemFontMessage() { return "no font of the build's font list opens"; }

}  // namespace engine
