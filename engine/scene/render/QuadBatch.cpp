#include "engine/scene/render/QuadBatch.h"

namespace engine {

void QuadBatch::add(SDL_Texture* texture, const SDL_FPoint (&corners)[4], const SDL_FPoint (&uv)[4],
                    SDL_Color color) {
    texture_ = texture;
    const int first = int(vertices_.size());
    for (int i = 0; i < 4; ++i) vertices_.push_back({corners[i], color, uv[i]});
    // Two triangles sharing the diagonal from the second corner to the fourth.
    for (int k : {1, 2, 3, 1, 3, 0}) indices_.push_back(first + k);
}

void QuadBatch::flush(SDL_Renderer* renderer) {
    if (vertices_.empty()) return;
    SDL_RenderGeometry(renderer, texture_, vertices_.data(), int(vertices_.size()), indices_.data(),
                       int(indices_.size()));
    vertices_.clear();
    indices_.clear();
}

}  // namespace engine
