#pragma once
// What a renderer keeps inside a Texture: one SDL_Texture per renderer that
// has drawn it. A renderer destroys its own SDL_Textures when it goes away, so
// every entry remembers its renderer through a weak token and is only freed
// here while that renderer is still alive.

#include <SDL.h>

#include <memory>
#include <vector>

#include "engine/scene/Texture.h"

namespace engine {

/// Lives exactly as long as one SDL_Renderer (held by its painter).
struct RendererToken {
    SDL_Renderer* renderer = nullptr;
};

struct Texture::Backing {
    struct Entry {
        std::weak_ptr<RendererToken> owner;
        SDL_Texture* texture = nullptr;
    };
    std::vector<Entry> entries;

    Backing() = default;
    Backing(const Backing&) = delete;
    Backing& operator=(const Backing&) = delete;
    ~Backing() {
        for (auto& e : entries)
            if (!e.owner.expired()) SDL_DestroyTexture(e.texture);
    }

    /// The SDL_Texture made for `token`'s renderer, or nullptr. Forgets entries
    /// of renderers that no longer exist.
    SDL_Texture* find(const std::shared_ptr<RendererToken>& token) {
        SDL_Texture* found = nullptr;
        std::erase_if(entries, [](const Entry& e) { return e.owner.expired(); });
        for (auto& e : entries)
            if (e.owner.lock() == token) found = e.texture;
        return found;
    }
};

}  // namespace engine
