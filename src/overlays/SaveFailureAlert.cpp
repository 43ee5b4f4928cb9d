// The one alert of a run that says progress is not being saved.

#include "overlays/SaveFailureAlert.h"

#include "engine/base/Log.h"
#include "engine/io/ArrivingFiles.h"
#include "engine/scene/Director.h"
#include "engine/scene/Scene.h"
#include "overlays/TarviAlert.h"
#include "text/Utility.h"

namespace {

thread_local bool tReported = false;
thread_local const char* tMessageKey = "SAVE_FAILED";

/// Shows the alert on the running scene; waits a frame more while there is no
/// scene or another overlay shows (a write may fail during a scene change, or
/// while the player answers another alert), or while the alert's pictures and
/// texts are still coming (a page's later files, on its title).
void showWhenFree() {
    engine::Director& director = engine::Director::instance();
    engine::Scene* scene = director.runningScene();
    if (!scene || TarviAlert::isVisibleAlert() || !engine::arriving::allHere()) {
        director.mainThreadQueue()->post(showWhenFree);
        return;
    }
    auto alert = TarviAlert::getInstance();
    alert->showAlert(scene);
    alert->setTitle(Utility::getLocalizedString("ERROR"));
    alert->setText(Utility::getLocalizedString(tMessageKey), "OK");
    alert->setCallback([](int) {});
}

}  // namespace

void SaveFailureAlert::setMessageKey(const char* key) { tMessageKey = key; }

void SaveFailureAlert::report() {
    if (tReported) return;
    tReported = true;
    engine::logLine("the save data could not be written; telling the player that progress is not saved");
    // Shown from the main loop, never in the middle of the caller's work
    // (a scene's set-up, or a menu going away with its scene).
    if (engine::Director* director = engine::Director::instanceIfAny())
        director->mainThreadQueue()->post(showWhenFree);
}
