/*
 * Keeps one open SDL controller for each instance id, following the added and removed events given
 * to handle. If the subsystem did not start, handle does nothing.
 */
#include "engine/platform/sdl/SdlGamepads.h"

#include "engine/base/Log.h"
#include "engine/base/SdlError.h"

namespace engine {

SdlGamepads::SdlGamepads() {
    started_ = SDL_InitSubSystem(SDL_INIT_GAMECONTROLLER) == 0;
    if (!started_) logLine("Window: no game controllers: %s", sdlErrorText().c_str());
}

SdlGamepads::~SdlGamepads() {
    // Controllers are closed while the subsystem still runs; stopping it first would leave these
    // handles dangling.
    for (auto& [id, controller] : open_) SDL_GameControllerClose(controller);
    if (started_) SDL_QuitSubSystem(SDL_INIT_GAMECONTROLLER);
}

void SdlGamepads::handle(const SDL_Event& event) {
    if (!started_) return;
    if (event.type == SDL_CONTROLLERDEVICEADDED) {
        // The added event carries the device index; the others the instance id.
        SDL_GameController* controller = SDL_GameControllerOpen(event.cdevice.which);
        if (!controller) {
            logLine("Window: cannot open game controller %d: %s", event.cdevice.which, sdlErrorText().c_str());
            return;
        }
        SDL_JoystickID id = SDL_JoystickInstanceID(SDL_GameControllerGetJoystick(controller));
        // SDL counts how often a controller is opened, so when emplace refuses a duplicate id this
        // close only balances the extra open and the stored handle stays valid.
        if (!open_.emplace(id, controller).second) SDL_GameControllerClose(controller);  // already open
    } else if (event.type == SDL_CONTROLLERDEVICEREMOVED) {
        auto it = open_.find(event.cdevice.which);
        if (it == open_.end()) return;
        SDL_GameControllerClose(it->second);
        open_.erase(it);
    }
}

}  // namespace engine
