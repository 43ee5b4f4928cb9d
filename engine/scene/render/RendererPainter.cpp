#include "engine/scene/render/RendererPainter.h"

#include <algorithm>
#include <cmath>

#include "engine/base/Log.h"
#include "engine/base/SdlError.h"

namespace engine {

namespace {
bool isSoftware(SDL_Renderer* renderer) {
    SDL_RendererInfo info{};
    return SDL_GetRendererInfo(renderer, &info) != 0 || (info.flags & SDL_RENDERER_SOFTWARE) != 0;
}
}  // namespace

RendererPainter::RendererPainter(SDL_Renderer* renderer, Size worldSize, Size pixelSize)
    : renderer_(renderer), batching_(!isSoftware(renderer)),
      token_(std::make_shared<RendererToken>(RendererToken{renderer, batching_ ? &batch_ : nullptr})),
      worldSize_(worldSize), pixelSize_(pixelSize) {
    // Untextured geometry blends with the renderer's draw mode.
    SDL_SetRenderDrawBlendMode(renderer_, SDL_BLENDMODE_BLEND);
}

RendererPainter::~RendererPainter() {
    // Textures notice through the token that the renderer frees their SDL_Textures.
    token_.reset();
    SDL_DestroyRenderer(renderer_);
}

SDL_FPoint RendererPainter::toPixel(Vec2 world) const {
    float sx = worldSize_.width > 0 ? pixelSize_.width / worldSize_.width : 1;
    float sy = worldSize_.height > 0 ? pixelSize_.height / worldSize_.height : 1;
    return {world.x * sx, pixelSize_.height - world.y * sy};
}

Texture::Backing::Entry* RendererPainter::textureFor(const Texture& texture) {
    if (!texture.backing()) const_cast<Texture&>(texture).setBacking(std::make_unique<Texture::Backing>());
    Texture::Backing& backing = *texture.backing();
    if (Texture::Backing::Entry* found = backing.find(token_)) return found;

    SDL_Texture* made = SDL_CreateTexture(renderer_, SDL_PIXELFORMAT_RGBA32, SDL_TEXTUREACCESS_STATIC,
                                          texture.width(), texture.height());
    if (!made) {
        logLine("Canvas: cannot make a %dx%d texture: %s", texture.width(), texture.height(), sdlErrorText().c_str());
        return nullptr;
    }
    SDL_UpdateTexture(made, nullptr, texture.pixels().data(), texture.width() * 4);
    // The renderer keeps its own copy; a picture's file can give the pixels again if asked.
    texture.dropDecodedPixels();
    SDL_SetTextureBlendMode(made, SDL_BLENDMODE_BLEND);
    // Filtered scaling: thin strokes of text and pictures survive being drawn smaller.
    SDL_SetTextureScaleMode(made, SDL_ScaleModeLinear);
    return &backing.add(token_, made);
}

namespace {
/// The pixel rectangle spanned by four corners.
SDL_FRect boundsOf(const SDL_FPoint (&corners)[4]) {
    float x0 = corners[0].x, x1 = corners[0].x, y0 = corners[0].y, y1 = corners[0].y;
    for (auto& p : corners) {
        x0 = std::min(x0, p.x), x1 = std::max(x1, p.x);
        y0 = std::min(y0, p.y), y1 = std::max(y1, p.y);
    }
    return {x0, y0, x1 - x0, y1 - y0};
}

bool isAxisAligned(const Affine& t) { return t.b == 0 && t.c == 0; }
}  // namespace

void RendererPainter::cornersOf(Size size, const Affine& toWorld, SDL_FPoint (&out)[4]) const {
    const Vec2 corners[4] = {{0, 0}, {size.width, 0}, {size.width, size.height}, {0, size.height}};
    for (int i = 0; i < 4; ++i) out[i] = toPixel(toWorld.apply(corners[i]));
}

void RendererPainter::drawTexture(const Texture& texture, Rect source, Size quadSize, const Affine& toWorld,
                                  Color4 tint, bool flipX, bool flipY) {
    if (texture.width() <= 0 || texture.height() <= 0 || tint.a == 0) return;
    SDL_FPoint pixels[4];
    cornersOf(quadSize, toWorld, pixels);
    // A quad without area, or wholly outside the canvas, would leave every pixel as it is.
    const SDL_FRect bounds = boundsOf(pixels);
    if (bounds.w <= 0 || bounds.h <= 0 || bounds.x >= pixelSize_.width || bounds.y >= pixelSize_.height ||
        bounds.x + bounds.w <= 0 || bounds.y + bounds.h <= 0)
        return;
    Texture::Backing::Entry* entry = textureFor(texture);
    if (!entry) return;
    SDL_Texture* sdlTexture = entry->texture;
    if (isAxisAligned(toWorld)) {
        // Untransformed quads show whole texels, as a copy of an SDL_Rect does.
        source = Rect(std::round(source.minX()), std::round(source.minY()), std::round(source.size.width),
                      std::round(source.size.height));
        if (!batching_) {
            copyQuad(*entry, source, pixels, tint, flipX, flipY);
            return;
        }
    }

    float tw = float(texture.width()), th = float(texture.height());
    float u0 = source.minX() / tw, u1 = source.maxX() / tw;
    // The source's y counts from the image's top row; the quad's bottom shows the source's bottom.
    float vTop = source.minY() / th, vBottom = source.maxY() / th;
    if (flipX) std::swap(u0, u1);
    if (flipY) std::swap(vTop, vBottom);
    const SDL_FPoint uv[4] = {{u0, vBottom}, {u1, vBottom}, {u1, vTop}, {u0, vTop}};
    const SDL_Color color{tint.r, tint.g, tint.b, tint.a};
    if (batching_) {
        batch_.add(sdlTexture, pixels, uv, color);
        return;
    }
    // The software renderer draws its rare transformed quads one by one; a copy may have left a tint.
    SDL_SetTextureColorMod(sdlTexture, 255, 255, 255);
    SDL_SetTextureAlphaMod(sdlTexture, 255);
    batch_.add(sdlTexture, pixels, uv, color);
    batch_.flush(renderer_);
}

void RendererPainter::copyQuad(Texture::Backing::Entry& entry, Rect source, const SDL_FPoint (&pixels)[4],
                               Color4 tint, bool flipX, bool flipY) {
    // Scaled and mirrored only: an exact copy of whole texels.
    SDL_Texture* sdlTexture = entry.texture;
    SDL_Rect src{int(source.minX()), int(source.minY()), int(source.size.width), int(source.size.height)};
    SDL_FRect dst = boundsOf(pixels);
    // The quad's own x runs left to right and its y bottom to top on screen unless mirrored.
    bool mirrorX = (pixels[1].x < pixels[0].x) != flipX;
    bool mirrorY = (pixels[3].y > pixels[0].y) != flipY;
    int flip = (mirrorX ? SDL_FLIP_HORIZONTAL : 0) | (mirrorY ? SDL_FLIP_VERTICAL : 0);
    if (flip == 0) {
        // The pixels SDL blends: its copy drops the fractions of the destination.
        const SDL_Rect target{int(dst.x), int(dst.y), int(dst.w), int(dst.h)};
        if (SDL_Texture* scaled = scaledCopy(entry, src, target)) sdlTexture = scaled, src = {0, 0, target.w, target.h};
        SDL_SetTextureColorMod(sdlTexture, tint.r, tint.g, tint.b);
        SDL_SetTextureAlphaMod(sdlTexture, tint.a);
        SDL_RenderCopyF(renderer_, sdlTexture, &src, &dst);  // the software renderer's fast path
    } else {
        SDL_SetTextureColorMod(sdlTexture, tint.r, tint.g, tint.b);
        SDL_SetTextureAlphaMod(sdlTexture, tint.a);
        SDL_RenderCopyExF(renderer_, sdlTexture, &src, &dst, 0, nullptr, SDL_RendererFlip(flip));
    }
}

SDL_Texture* RendererPainter::scaledCopy(Texture::Backing::Entry& entry, const SDL_Rect& source,
                                         const SDL_Rect& target) {
    int textureWidth = 0, textureHeight = 0, width = 0, height = 0;
    SDL_QueryTexture(entry.texture, nullptr, nullptr, &textureWidth, &textureHeight);
    if (target.w <= 0 || target.h <= 0 || (target.w == source.w && target.h == source.h)) return nullptr;
    if (source.x < 0 || source.y < 0 || source.w <= 0 || source.h <= 0 || source.x + source.w > textureWidth ||
        source.y + source.h > textureHeight)
        return nullptr;
    // Where a copy wholly on the canvas crosses the clip, SDL stretches only the
    // part inside; the pixels of that stretch differ, so it is left to SDL.
    SDL_GetRendererOutputSize(renderer_, &width, &height);
    const bool onCanvas =
        target.x >= 0 && target.y >= 0 && target.x + target.w <= width && target.y + target.h <= height;
    if (onCanvas && !clips_.empty()) {
        const SDL_Rect& clip = clips_.back();
        if (target.x < clip.x || target.y < clip.y || target.x + target.w > clip.x + clip.w ||
            target.y + target.h > clip.y + clip.h)
            return nullptr;
    }
    return entry.scaled.get(renderer_, entry.texture, source, target.w, target.h);
}

void RendererPainter::fillRect(Size size, const Affine& toWorld, Color4 color) {
    if (color.a == 0) return;
    batch_.flush(renderer_);
    SDL_FPoint pixels[4];
    cornersOf(size, toWorld, pixels);
    if (isAxisAligned(toWorld)) {
        SDL_FRect rect = boundsOf(pixels);
        // An opaque fill replaces what is there: no blending (much faster in software).
        if (color.a == 255) SDL_SetRenderDrawBlendMode(renderer_, SDL_BLENDMODE_NONE);
        SDL_SetRenderDrawColor(renderer_, color.r, color.g, color.b, color.a);
        SDL_RenderFillRectF(renderer_, &rect);
        SDL_SetRenderDrawBlendMode(renderer_, SDL_BLENDMODE_BLEND);
        return;
    }
    const SDL_Color c{color.r, color.g, color.b, color.a};
    SDL_Vertex vertices[4];
    for (int i = 0; i < 4; ++i) vertices[i] = {pixels[i], c, {0, 0}};
    const int indices[6] = {0, 1, 2, 0, 2, 3};
    SDL_RenderGeometry(renderer_, nullptr, vertices, 4, indices, 6);
}

void RendererPainter::pushClip(Rect worldRect) {
    SDL_FPoint a = toPixel(worldRect.origin);
    SDL_FPoint b = toPixel({worldRect.maxX(), worldRect.maxY()});
    int x0 = int(std::lround(std::min(a.x, b.x))), x1 = int(std::lround(std::max(a.x, b.x)));
    int y0 = int(std::lround(std::min(a.y, b.y))), y1 = int(std::lround(std::max(a.y, b.y)));
    SDL_Rect rect{x0, y0, std::max(0, x1 - x0), std::max(0, y1 - y0)};
    if (!clips_.empty()) {
        SDL_Rect inter;
        if (!SDL_IntersectRect(&rect, &clips_.back(), &inter)) inter = {0, 0, 0, 0};
        rect = inter;
    }
    clips_.push_back(rect);
    applyClip();
}

void RendererPainter::popClip() {
    if (!clips_.empty()) clips_.pop_back();
    applyClip();
}

void RendererPainter::applyClip() {
    batch_.flush(renderer_);
    if (clips_.empty()) {
        SDL_RenderSetClipRect(renderer_, nullptr);
    } else if (clips_.back().w == 0 || clips_.back().h == 0) {
        // An empty clip would read as "no clip" to SDL; clip to a pixel outside instead.
        SDL_Rect outside{-2, -2, 1, 1};
        SDL_RenderSetClipRect(renderer_, &outside);
    } else {
        SDL_RenderSetClipRect(renderer_, &clips_.back());
    }
}

void RendererPainter::flush() { batch_.flush(renderer_); }

void RendererPainter::clear(Color4 color) {
    batch_.flush(renderer_);
    SDL_RenderSetClipRect(renderer_, nullptr);
    SDL_SetRenderDrawColor(renderer_, color.r, color.g, color.b, color.a);
    SDL_RenderClear(renderer_);
    applyClip();
}

}  // namespace engine
