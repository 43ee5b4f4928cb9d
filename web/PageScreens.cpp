#include "PageScreens.h"

#include <emscripten.h>

#include <memory>
#include <string>

#include "PageAnnouncer.h"

namespace {

// The browser platform's history entry of the back key, kept or given up.
EM_JS(void, keepBackEntry, (int keep), {
    if (typeof Module.pomuKeepBackEntry === "function") Module.pomuKeepBackEntry(!!keep);
});

std::weak_ptr<engine::Scene> tLastScene;

}  // namespace

void followScreen(const engine::ScenePtr& running) {
    if (!running || running == tLastScene.lock()) return;
    tLastScene = running;
    const std::string& layer = running->name();  // each screen names its scene
    if (layer.empty()) return;
    announceScreen(*running, layer);
    // On the title and the stage grid the game's back key ends the game: the
    // browser's back leaves the page instead.
    keepBackEntry(layer == "game" || layer == "tutorial" || layer == "editor" || layer == "settings");
}
