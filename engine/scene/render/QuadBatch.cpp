#include "engine/scene/render/QuadBatch.h"

#include <algorithm>

namespace engine {

void QuadBatch::add(SDL_Texture* texture, const SDL_FPoint (&corners)[4], const SDL_FPoint (&uv)[4],
                    SDL_Color color) {
    float x0 = corners[0].x, x1 = corners[0].x, y0 = corners[0].y, y1 = corners[0].y;
    for (const SDL_FPoint& p : corners) {
        x0 = std::min(x0, p.x), x1 = std::max(x1, p.x);
        y0 = std::min(y0, p.y), y1 = std::max(y1, p.y);
    }
    // The run to join: the latest of this texture that no later run overlaps
    // (touching edges, and coordinates that are not numbers, count as overlapping).
    Run* run = nullptr;
    for (size_t i = used_; i > 0 && used_ - i < kLookBack; --i) {
        Run& r = runs_[i - 1];
        if (r.texture == texture) {
            run = &r;
            break;
        }
        const bool apart = x1 < r.x0 || r.x1 < x0 || y1 < r.y0 || r.y1 < y0;
        if (!apart) break;
    }
    if (!run) {
        if (used_ == runs_.size()) runs_.emplace_back();
        run = &runs_[used_++];
        run->texture = texture;
        run->x0 = x0, run->y0 = y0, run->x1 = x1, run->y1 = y1;
    } else {
        run->x0 = std::min(run->x0, x0), run->y0 = std::min(run->y0, y0);
        run->x1 = std::max(run->x1, x1), run->y1 = std::max(run->y1, y1);
    }
    const int first = int(run->vertices.size());
    for (int i = 0; i < 4; ++i) run->vertices.push_back({corners[i], color, uv[i]});
    // Two triangles sharing the diagonal from the second corner to the fourth.
    for (int k : {1, 2, 3, 1, 3, 0}) run->indices.push_back(first + k);
}

bool QuadBatch::uses(const SDL_Texture* texture) const {
    for (size_t i = 0; i < used_; ++i)
        if (runs_[i].texture == texture) return true;
    return false;
}

void QuadBatch::flush(SDL_Renderer* renderer) {
    for (size_t i = 0; i < used_; ++i) {
        Run& run = runs_[i];
        SDL_RenderGeometry(renderer, run.texture, run.vertices.data(), int(run.vertices.size()), run.indices.data(),
                           int(run.indices.size()));
        run.vertices.clear();
        run.indices.clear();
    }
    used_ = 0;
}

}  // namespace engine
