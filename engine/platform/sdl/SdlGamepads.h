#pragma once
// The game controllers plugged in: opened when SDL reports them (at start-up
// and when plugged in later) so their buttons and stick send events, closed
// when they go. Without the controller subsystem (no joystick support on the
// machine) the game runs on, without gamepads.

#include <SDL.h>

#include <map>

namespace engine {

class SdlGamepads {
public:
    /// Starts SDL's controller subsystem; logs and carries on when it cannot.
    SdlGamepads();
    /// Closes every controller and stops the subsystem.
    ~SdlGamepads();
    SdlGamepads(const SdlGamepads&) = delete;
    SdlGamepads& operator=(const SdlGamepads&) = delete;

    /// Opens or closes a controller on its added and removed events; other events are ignored.
    void handle(const SDL_Event& event);

private:
    bool started_ = false;
    std::map<SDL_JoystickID, SDL_GameController*> open_;
};

}  // namespace engine
