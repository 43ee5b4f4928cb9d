#pragma once
// Translation of SDL events into the engine's input events: the left mouse
// button is touch 0, real fingers are touches 1 and up, Escape and the Android
// back key are the back key, minimising and restoring are background and
// foreground. Positions are converted to design coordinates (exact fit).

#include <SDL.h>

#include <map>
#include <optional>

#include "engine/platform/Platform.h"

namespace engine {

class SdlInput {
public:
    /// The event for `event` seen in a window of `windowSize` points, or nullopt
    /// for events the game does not see.
    std::optional<InputEvent> translate(const SDL_Event& event, Size windowSize);
    /// The design size positions are converted to.
    void setDesignSize(Size design) { design_ = design; }

private:
    InputEvent touch(TouchPhase phase, int id, float x, float y, Size windowSize) const;
    int fingerId(SDL_FingerID finger, bool allocate);

    Size design_{640, 1136};
    bool mouseDown_ = false;
    bool background_ = false;
    std::map<SDL_FingerID, int> fingers_;
};

}  // namespace engine
