#pragma once
// One picture of SDL's software renderer kept ready at the sizes it is drawn at.
//
// The software renderer copies a scaled picture with blending or a tint by
// stretching it (linear filtering) into a temporary picture of the drawn size
// and blending that, again on every copy. A picture drawn at the same size frame
// after frame (a trail's fading copies shrink through the same few sizes) is
// stretched here once, by the same renderer copying it unblended into a picture
// of that size, and afterwards blended unscaled: the same pixels, without the
// stretch and the temporary picture. The least recently used copies go once a
// picture keeps too many.

#include <SDL.h>

#include <cstdint>
#include <vector>

namespace engine {

class ScaledCopies {
public:
    /// `source`'s `sourceRect` stretched to `width` × `height` by `renderer`,
    /// made on first request; nullptr when it cannot be made.
    SDL_Texture* get(SDL_Renderer* renderer, SDL_Texture* source, const SDL_Rect& sourceRect, int width,
                     int height);
    /// Destroys every copy (only while their renderer exists: it destroys them itself when it goes).
    void destroy();

private:
    struct Copy {
        SDL_Rect source;
        int width, height;
        SDL_Texture* texture;
        uint64_t lastUse;
    };
    SDL_Texture* make(SDL_Renderer* renderer, SDL_Texture* source, const SDL_Rect& sourceRect, int width,
                      int height);
    /// Lets the least recently used copies go until `adding` more pixels fit.
    void makeRoom(long adding);

    std::vector<Copy> copies_;
    uint64_t uses_ = 0;
    long pixels_ = 0;
};

}  // namespace engine
