/*
 * Keeps stretched versions of a texture, looked up by source rectangle and drawn size. A request
 * returns a matching copy or makes room, renders a new one through the renderer's target and
 * records it. The pixel total and the use counter are shared by these steps: one enforces the
 * budget, the other picks what to evict.
 */
#include "engine/scene/render/ScaledCopies.h"

#include <algorithm>

namespace engine {

namespace {
// At most this many copies, and pixels in all of them (4 MB), per picture: a
// trail's copies of one ball picture take some 90 000 pixels.
constexpr size_t kMaxCopies = 256;
constexpr long kMaxPixels = 1L << 20;

bool sameRect(const SDL_Rect& a, const SDL_Rect& b) { return a.x == b.x && a.y == b.y && a.w == b.w && a.h == b.h; }
}  // namespace

SDL_Texture* ScaledCopies::get(SDL_Renderer* renderer, SDL_Texture* source, const SDL_Rect& sourceRect, int width,
                               int height) {
    // Serves as a clock: the copy with the smallest lastUse has waited longest.
    ++uses_;
    for (Copy& copy : copies_) {
        if (copy.width == width && copy.height == height && sameRect(copy.source, sourceRect)) {
            copy.lastUse = uses_;
            return copy.texture;
        }
    }
    const long pixels = long(width) * height;
    // Refused before makeRoom, which would otherwise empty the cache in vain. 1024x1024 just fits;
    // 1025x1024 does not.
    if (pixels > kMaxPixels) return nullptr;
    // Eviction may destroy a texture returned by an earlier call, so callers should not hold on to
    // one across calls.
    makeRoom(pixels);
    SDL_Texture* made = make(renderer, source, sourceRect, width, height);
    if (!made) return nullptr;
    copies_.push_back({sourceRect, width, height, made, uses_});
    pixels_ += pixels;
    return made;
}

SDL_Texture* ScaledCopies::make(SDL_Renderer* renderer, SDL_Texture* source, const SDL_Rect& sourceRect, int width,
                                int height) {
    SDL_Texture* made =
        SDL_CreateTexture(renderer, SDL_PIXELFORMAT_RGBA32, SDL_TEXTUREACCESS_TARGET, width, height);
    if (!made) return nullptr;
    // The stretch SDL makes before blending: the source unblended and untinted,
    // filtered as the source is, into a picture of the drawn size.
    SDL_BlendMode blend;
    Uint8 r, g, b, a;
    // The source's state is saved because the caller's texture must come back unchanged, whether
    // or not the drawing works.
    SDL_GetTextureBlendMode(source, &blend);
    SDL_GetTextureColorMod(source, &r, &g, &b);
    SDL_GetTextureAlphaMod(source, &a);
    SDL_SetTextureBlendMode(source, SDL_BLENDMODE_NONE);
    SDL_SetTextureColorMod(source, 255, 255, 255);
    SDL_SetTextureAlphaMod(source, 255);
    SDL_Texture* target = SDL_GetRenderTarget(renderer);
    bool drawn = SDL_SetRenderTarget(renderer, made) == 0 && SDL_RenderCopy(renderer, source, &sourceRect, nullptr) == 0;
    SDL_SetRenderTarget(renderer, target);
    SDL_SetTextureBlendMode(source, blend);
    SDL_SetTextureColorMod(source, r, g, b);
    SDL_SetTextureAlphaMod(source, a);
    if (!drawn) {
        SDL_DestroyTexture(made);
        return nullptr;
    }
    SDL_SetTextureBlendMode(made, SDL_BLENDMODE_BLEND);
    return made;
}

void ScaledCopies::makeRoom(long adding) {
    // With 1 000 000 pixels held, adding 90 000 exceeds 1 048 576, so copies go until it fits. An
    // empty cache ends the loop.
    while (!copies_.empty() && (copies_.size() >= kMaxCopies || pixels_ + adding > kMaxPixels)) {
        auto oldest = std::min_element(copies_.begin(), copies_.end(),
                                       [](const Copy& x, const Copy& y) { return x.lastUse < y.lastUse; });
        SDL_DestroyTexture(oldest->texture);
        // Subtracted before the last copy overwrites this slot; the vector's order carries no
        // meaning.
        pixels_ -= long(oldest->width) * oldest->height;
        *oldest = copies_.back();
        copies_.pop_back();
    }
}

void ScaledCopies::destroy() {
    for (Copy& copy : copies_) SDL_DestroyTexture(copy.texture);
    copies_.clear();
    pixels_ = 0;
}

}  // namespace engine
