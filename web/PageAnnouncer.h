#pragma once
// What the page's live region says for a screen reader: each new screen as it
// comes ("Stage select", "Stage 7") and each attempt's result ("Stage 7
// cleared!", "Game over"), in the device language.

#include <json/value.h>

#include "engine/scene/Scene.h"

/// Says the running screen when it is not the one said last (call every frame).
void announceScreen(const engine::ScenePtr& running);
/// Says the result of an attempt when `event` is the game's "gameover" trace event.
void announceResult(const Json::Value& event);
