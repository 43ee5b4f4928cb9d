#pragma once
// Textured quads gathered into runs of one texture, each drawn with a single
// SDL_RenderGeometry call, tints as vertex colours (no texture state changes
// between quads). A quad joins the run of its texture among the last few runs
// when it overlaps none of the runs after that one: it then moves ahead only
// of quads whose pixels it does not share, so the picture is the one drawing
// every quad in order gives. The arrays are kept between frames, so a frame
// allocates nothing once they have grown.

#include <SDL.h>

#include <cstddef>
#include <vector>

namespace engine {

class QuadBatch {
public:
    /// Adds a quad of `texture` (corners and texture coordinates in the same
    /// order around the quad) after every quad added before it.
    void add(SDL_Texture* texture, const SDL_FPoint (&corners)[4], const SDL_FPoint (&uv)[4], SDL_Color color);
    /// True when quads of `texture` wait to be drawn.
    bool uses(const SDL_Texture* texture) const;
    /// Draws the waiting quads and empties the batch.
    void flush(SDL_Renderer* renderer);

private:
    struct Run {
        SDL_Texture* texture = nullptr;
        float x0 = 0, y0 = 0, x1 = 0, y1 = 0;  ///< pixel bounds of the run's quads
        std::vector<SDL_Vertex> vertices;
        std::vector<int> indices;
    };
    /// How many of the last runs a quad may join.
    static constexpr size_t kLookBack = 8;

    std::vector<Run> runs_;  ///< the first `used_` wait; the rest keep their arrays for reuse
    size_t used_ = 0;
};

}  // namespace engine
