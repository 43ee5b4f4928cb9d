#pragma once
// What the page's live region says for a screen reader: each new screen as it
// comes ("Stage select", "Stage 7") and each attempt's result ("Stage 7
// cleared!", "Game over"), in the device language.

#include <json/value.h>

#include <string>

#include "engine/scene/Scene.h"

/// Says the screen `scene` shows, by the trace's name of its layer ("title",
/// "menu", "game", "tutorial", "editor").
void announceScreen(engine::Scene& scene, const std::string& layer);
/// Says the result of an attempt when `event` is the game's "gameover" trace event.
void announceResult(const Json::Value& event);
