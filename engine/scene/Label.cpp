/*
 * Measures text as soon as a label's text, font or box changes, and leaves the pixels until it is
 * drawn. The setters that affect size go through relayout, which breaks the lines, sets the
 * content size and drops the old image; alignment setters only mark the image dirty. draw rebuilds
 * the image when it is dirty or when the on-screen scale calls for another small-font size, and
 * otherwise reuses the cached texture. Text is rasterised in white, so colour and opacity changes
 * need no new image.
 */
#include "engine/scene/Label.h"

#include <SDL.h>
#include <SDL_ttf.h>

#include <algorithm>
#include <cmath>

#include "engine/base/Log.h"
#include "engine/io/FileUtils.h"
#include "engine/scene/Canvas.h"
#include "engine/scene/render/FontLibrary.h"
#include "engine/scene/render/TextLayout.h"

namespace engine {

namespace {

/// Sizes are in design units and fonts are rasterised at one pixel per unit.
int pixelSizeOf(float size) { return std::max(1, int(std::lround(size))); }

/// The font a label uses: its file, else the system font for its text.
TTF_Font* fontFor(const std::string& fontPath, float size, const std::string& text) {
    if (!fontPath.empty()) return openFont({FileUtils::instance().fullPath(fontPath), 0}, pixelSizeOf(size));
    auto face = systemFontFor(text);
    return face ? openFont(*face, pixelSizeOf(size)) : nullptr;
}

// Empty text and text that SDL_ttf fails to measure both count as zero wide.
int widthOf(TTF_Font* font, const std::string& text) {
    int w = 0, h = 0;
    if (text.empty() || TTF_SizeUTF8(font, text.c_str(), &w, &h) != 0) return 0;
    return w;
}

/// The label's text broken into lines, and the height those lines take.
struct TextBlock {
    std::vector<std::string> lines;
    int width = 0, height = 0, lineSkip = 0;
};

// Line breaking and the final width use the same measuring function, so they agree. The last line
// adds the font's full height rather than a line skip: three lines with a skip of 30 and a font
// height of 28 take 2 * 30 + 28 = 88.
TextBlock layOut(TTF_Font* font, const std::string& text, float wrapWidth) {
    TextBlock block;
    block.lines = breakLines(text, wrapWidth, [font](const std::string& s) { return widthOf(font, s); });
    block.lineSkip = TTF_FontLineSkip(font);
    block.height = int(block.lines.size() - 1) * block.lineSkip + TTF_FontHeight(font);
    for (auto& line : block.lines) block.width = std::max(block.width, widthOf(font, line));
    return block;
}

/// Copies a rendered line's coverage into the white RGBA image at (x, y).
void stampLine(SDL_Surface* line, int x, int y, std::vector<uint8_t>& rgba, int width, int height) {
    // RGBA32 fixes the byte order on either endianness, so byte 3 of each pixel is its alpha.
    SDL_Surface* converted = SDL_ConvertSurfaceFormat(line, SDL_PIXELFORMAT_RGBA32, 0);
    if (!converted) return;
    SDL_LockSurface(converted);
    for (int row = 0; row < converted->h; ++row) {
        int ty = y + row;
        if (ty < 0 || ty >= height) continue;
        const uint8_t* src = static_cast<const uint8_t*>(converted->pixels) + size_t(row) * converted->pitch;
        for (int col = 0; col < converted->w; ++col) {
            int tx = x + col;
            if (tx < 0 || tx >= width) continue;
            uint8_t& alpha = rgba[(size_t(ty) * width + tx) * 4 + 3];
            // Taking the larger alpha keeps a line's transparent pixels from erasing strokes of a
            // neighbouring line where the two overlap.
            alpha = std::max(alpha, src[col * 4 + 3]);
        }
    }
    SDL_UnlockSurface(converted);
    SDL_FreeSurface(converted);
}

/// `block` drawn white with `font` (the colours are applied as a tint when
/// drawing) into an image of `width` × `height` pixels, the lines aligned
/// inside it, vertically too when the label has a box height.
TexturePtr rasterise(TTF_Font* font, const TextBlock& block, bool boxed, TextAlign hAlign, VerticalAlign vAlign,
                     int width, int height) {
    std::vector<uint8_t> rgba(size_t(width) * height * 4, 255);
    for (size_t i = 3; i < rgba.size(); i += 4) rgba[i] = 0;
    int top = 0;
    // With a height of 100 and a block of 40, Center starts at 30 and Bottom at 60. A block taller
    // than the box gives a negative top, and stampLine clips the rows outside.
    if (boxed && vAlign != VerticalAlign::Top)
        top = (height - block.height) / (vAlign == VerticalAlign::Center ? 2 : 1);
    const SDL_Color white{255, 255, 255, 255};
    for (size_t i = 0; i < block.lines.size(); ++i) {
        const std::string& line = block.lines[i];
        // An empty line draws nothing but keeps its place, because the vertical position comes
        // from the index i.
        if (line.empty()) continue;
        SDL_Surface* rendered = TTF_RenderUTF8_Blended(font, line.c_str(), white);
        if (!rendered) continue;
        int free = width - rendered->w;
        // For a 120-pixel line in a 200-pixel image, Center starts at 40 and Right at 80.
        int x = hAlign == TextAlign::Left ? 0 : hAlign == TextAlign::Center ? free / 2 : free;
        stampLine(rendered, x, top + int(i) * block.lineSkip, rgba, width, height);
        SDL_FreeSurface(rendered);
    }
    return Texture::fromPixels(width, height, std::move(rgba));
}

}  // namespace

Label::Label() { setAnchorPoint(Vec2(0.5f, 0.5f)); }

std::shared_ptr<Label> Label::createWithFont(const std::string& text, const std::string& fontPath, float size,
                                             const std::string& smallFontPath) {
    auto label = std::make_shared<Label>();
    label->text_ = text;
    label->setFont(fontPath, size, smallFontPath);
    return label;
}

std::shared_ptr<Label> Label::createWithSystemFont(const std::string& text, float size) {
    auto label = std::make_shared<Label>();
    label->text_ = text;
    label->setSystemFont(size);
    return label;
}

void Label::setString(const std::string& text) {
    if (text == text_) return;
    text_ = text;
    relayout();
}

void Label::setFont(const std::string& fontPath, float size, const std::string& smallFontPath) {
    fontSize_ = size;
    fontPath_ = fontPath;
    smallFontPath_ = smallFontPath;
    std::string full = FileUtils::instance().fullPath(fontPath);
    if (full.empty() || !openFont({full, 0}, pixelSizeOf(size))) {
        logLine("Label: font \"%s\" cannot be opened, using the system font", fontPath.c_str());
        // An empty path makes fontFor pick the system font, and also makes smallPixelsFor ignore
        // the small face kept above.
        fontPath_.clear();
    }
    relayout();
}

void Label::setSystemFont(float size) {
    fontSize_ = size;
    fontPath_.clear();
    smallFontPath_.clear();
    relayout();
}

void Label::setTextColor(Color4 c) { textColor_ = c; }

// Alignment moves lines within the image without changing their measurements, so no relayout is
// needed.
void Label::setAlignment(TextAlign h) {
    hAlign_ = h;
    dirty_ = true;
}

void Label::setAlignment(TextAlign h, VerticalAlign v) {
    hAlign_ = h;
    vAlign_ = v;
    dirty_ = true;
}

void Label::setDimensions(float width, float height) {
    boxWidth_ = std::max(0.0f, width);
    boxHeight_ = std::max(0.0f, height);
    relayout();
}

void Label::relayout() {
    dirty_ = true;
    rendered_.reset();
    Size size(boxWidth_, boxHeight_);
    if (!text_.empty()) {
        if (TTF_Font* font = fontFor(fontPath_, fontSize_, text_)) {
            TextBlock block = layOut(font, text_, boxWidth_);
            // A zero box side takes the text's natural size; a set side stays as given, whatever
            // the text measures.
            if (size.width == 0) size.width = float(block.width);
            if (size.height == 0) size.height = float(block.height);
        }
    }
    setContentSize(size);
}

int Label::smallPixelsFor(const Canvas& canvas, const Affine& toWorld) const {
    if (smallFontPath_.empty() || fontPath_.empty()) return 0;
    const Size pixels = canvas.pixelSize(), world = canvas.worldSize();
    if (!(world.height > 0)) return 0;
    // (c, d) is where the transform takes a vertical unit, so its length is the vertical scale. A
    // font size of 20 at scale 1, on a canvas of 540 pixels for 1080 world units, shows at 10
    // pixels and returns 10; a size of 40 at one pixel per unit is not below the limit and returns
    // 0.
    const float shown = fontSize_ * std::hypot(toWorld.c, toWorld.d) * pixels.height / world.height;
    return shown < kSmallTextPixels ? pixelSizeOf(shown) : 0;
}

void Label::draw(Canvas& canvas, const Affine& toWorld) {
    Size size = contentSize();
    if (text_.empty() || size.width <= 0 || size.height <= 0) return;
    const int smallPixels = smallPixelsFor(canvas, toWorld);
    // The small face is rasterised for one exact pixel size, so a change of scale that alters this
    // number makes the cached image stale.
    if (smallPixels != renderedSmallPixels_) dirty_ = true;
    if (dirty_) {
        dirty_ = false;
        rendered_.reset();
        renderedSmallPixels_ = smallPixels;
        const float perUnit = float(smallPixels) / fontSize_;
        TTF_Font* small =
            smallPixels > 0 ? openFont({FileUtils::instance().fullPath(smallFontPath_), 0}, smallPixels) : nullptr;
        if (small) {
            // The heavier face may need a little more room than the label's
            // natural size: the image takes it and is drawn into that size.
            TextBlock block = layOut(small, text_, boxWidth_ * perUnit);
            // With a font size of 20 drawn at 10 pixels, perUnit is 0.5 and a label 100 units wide
            // gets an image 50 wide. If the small face needs 54, the image grows to 54 and is
            // still drawn 100 units wide.
            int width = int(std::ceil(size.width * perUnit)), height = int(std::ceil(size.height * perUnit));
            if (boxWidth_ == 0) width = std::max(width, block.width);
            if (boxHeight_ == 0) height = std::max(height, block.height);
            rendered_ = rasterise(small, block, boxHeight_ > 0, hAlign_, vAlign_, width, height);
        } else if (TTF_Font* font = fontFor(fontPath_, fontSize_, text_)) {
            rendered_ = rasterise(font, layOut(font, text_, boxWidth_), boxHeight_ > 0, hAlign_, vAlign_,
                                  int(std::ceil(size.width)), int(std::ceil(size.height)));
        }
    }
    if (!rendered_) return;
    Color3 node = color();
    // Each channel is a product scaled back to 0..255: a text value of 200 with a node value of
    // 128 gives 200 * 128 / 255 = 100.
    Color4 tint{uint8_t(textColor_.r * node.r / 255), uint8_t(textColor_.g * node.g / 255),
                uint8_t(textColor_.b * node.b / 255), uint8_t(textColor_.a * opacity() / 255)};
    canvas.drawTexture(*rendered_, Rect(0, 0, float(rendered_->width()), float(rendered_->height())), size, toWorld,
                       tint, false, false);
}

}  // namespace engine
