#pragma once
// What a renderer keeps inside a Texture: one SDL_Texture per renderer that
// has drawn it. A renderer destroys its own SDL_Textures when it goes away, so
// every entry remembers its renderer through a weak token and is only freed
// here while that renderer is still alive.

#include <SDL.h>

#include <memory>
#include <vector>

#include "engine/scene/Texture.h"
#include "engine/scene/render/QuadBatch.h"
#include "engine/scene/render/ScaledCopies.h"

namespace engine {

/// Lives exactly as long as one SDL_Renderer (held by its painter).
struct RendererToken {
    SDL_Renderer* renderer = nullptr;
    /// The painter's quads not yet handed to the renderer (nullptr when it draws one by one).
    QuadBatch* batch = nullptr;
};

struct Texture::Backing {
    struct Entry {
        std::weak_ptr<RendererToken> owner;
        SDL_Texture* texture = nullptr;
        /// The software renderer's copies of the texture at the sizes it is drawn at.
        ScaledCopies scaled;
    };
    std::vector<Entry> entries;

    Backing() = default;
    Backing(const Backing&) = delete;
    Backing& operator=(const Backing&) = delete;
    ~Backing() {
        for (auto& e : entries) {
            std::shared_ptr<RendererToken> owner = e.owner.lock();
            if (!owner) continue;
            // Quads of this texture still waiting are drawn before it goes.
            if (owner->batch && owner->batch->uses(e.texture)) owner->batch->flush(owner->renderer);
            e.scaled.destroy();
            SDL_DestroyTexture(e.texture);
        }
    }

    /// The entry of `token`'s renderer, or nullptr. Asked for every quad drawn,
    /// so it only compares owners (no reference counting).
    Entry* find(const std::shared_ptr<RendererToken>& token) {
        for (auto& e : entries)
            if (!e.owner.owner_before(token) && !token.owner_before(e.owner)) return &e;
        return nullptr;
    }
    /// Remembers the SDL_Texture made for `token`'s renderer, forgetting entries
    /// of renderers that no longer exist.
    Entry& add(const std::shared_ptr<RendererToken>& token, SDL_Texture* texture) {
        std::erase_if(entries, [](const Entry& e) { return e.owner.expired(); });
        entries.push_back({token, texture, {}});
        return entries.back();
    }
};

}  // namespace engine
