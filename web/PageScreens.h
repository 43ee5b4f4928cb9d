#pragma once
// What the page does when the game changes screens: the live region says the
// new screen, and the browser's history keeps the back key's entry only on
// screens whose back leads to another screen (the game, the editor), so the
// browser's back on the title or the stage grid leaves the page.

#include "engine/scene/Scene.h"

/// Follows the running screen when it is not the one seen last (call every frame).
void followScreen(const engine::ScenePtr& running);
