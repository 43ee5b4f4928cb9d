#pragma once
// Consecutive textured quads of one texture, kept as one vertex array and
// drawn with a single SDL_RenderGeometry call. Each quad's tint is its vertex
// colour, so no texture state changes between quads. The arrays are kept
// between frames, so a frame allocates nothing once they have grown.

#include <SDL.h>

#include <vector>

namespace engine {

class QuadBatch {
public:
    /// Adds a quad of `texture` (corners and texture coordinates in the same
    /// order around the quad). The caller flushes first when the texture changes.
    void add(SDL_Texture* texture, const SDL_FPoint (&corners)[4], const SDL_FPoint (&uv)[4], SDL_Color color);
    /// The texture of the quads waiting, or nullptr when none wait.
    SDL_Texture* texture() const { return vertices_.empty() ? nullptr : texture_; }
    /// Draws the waiting quads, in the order they were added, and empties the batch.
    void flush(SDL_Renderer* renderer);

private:
    SDL_Texture* texture_ = nullptr;
    std::vector<SDL_Vertex> vertices_;
    std::vector<int> indices_;
};

}  // namespace engine
