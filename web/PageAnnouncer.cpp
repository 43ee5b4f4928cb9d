#include "PageAnnouncer.h"

#include <emscripten.h>

#include <memory>

#include "screens/game/GameLayer.h"
#include "text/Utility.h"

namespace {

// Puts the text into the page's live region (#announce), which a screen
// reader reads out when it changes.
EM_JS(void, sayInLiveRegion, (const char* text), {
    var region = document.getElementById("announce");
    if (region) region.textContent = UTF8ToString(text);
});

/// The localized text of `key` with its "%d" replaced by `number`.
std::string withNumber(const char* key, int number) {
    std::string text = Utility::getLocalizedString(key);
    if (const size_t at = text.find("%d"); at != std::string::npos) text.replace(at, 2, std::to_string(number));
    return text;
}

/// What a screen is called, by the trace's name of its layer ("" for none).
std::string screenText(engine::Scene& scene, const std::string& layer) {
    if (layer == "title") return Utility::getLocalizedString("SCREEN_TITLE");
    if (layer == "menu") return Utility::getLocalizedString("SCREEN_STAGES");
    if (layer == "editor") return Utility::getLocalizedString("SCREEN_EDITOR");
    if (layer == "settings") return Utility::getLocalizedString("SETTINGS");
    if (auto game = std::dynamic_pointer_cast<GameLayer>(scene.childByTag(GameLayer::kTag)))
        return withNumber("SCREEN_GAME", game->stageNumber());
    return "";
}

}  // namespace

void announceScreen(engine::Scene& scene, const std::string& layer) {
    const std::string text = screenText(scene, layer);
    if (!text.empty()) sayInLiveRegion(text.c_str());
}

void announceResult(const Json::Value& event) {
    if (!event.isObject() || event.get("event", "").asString() != "gameover") return;
    const std::string text = event.get("cleared", false).asBool()
                                 ? withNumber("RESULT_CLEAR", event.get("stage", 0).asInt())
                                 : Utility::getLocalizedString("RESULT_OVER");
    sayInLiveRegion(text.c_str());
}
