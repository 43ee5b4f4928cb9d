#include "startup/AppDelegate.h"

#include <memory>
#include <optional>
#include <mutex>
#include <vector>

#include "engine/base/Clock.h"
#include "engine/base/Log.h"
#include "engine/io/UserDefaults.h"
#include "engine/platform/Platform.h"
#include "engine/scene/Director.h"
#include "navigation/Navigation.h"
#include "overlays/SaveFailureAlert.h"
#include "services/DataManager.h"
#include "services/DataSprite.h"
#include "services/PlayerSettings.h"
#include "services/SaveKeys.h"
#include "services/SoundManager.h"
#include "text/HandOver.h"
#include "text/ReplayLink.h"

namespace {

// Where a hand-over from the host's thread finds the game's main loop. One per
// process: the host calls the native callback without knowing any thread.
struct HandOverSlot {
    std::mutex mutex;
    std::weak_ptr<engine::MainThreadQueue> queue;
    const AppDelegate* owner = nullptr;
    std::vector<std::string> pending;  // texts that arrived before start-up
};

HandOverSlot& handOverSlot() {
    static HandOverSlot slot;
    return slot;
}

void recordHandOver(const std::shared_ptr<engine::MainThreadQueue>& queue, const std::string& text) {
    queue->post([text] {
        if (std::optional<std::string> id = playerStageOfHandOver(text))
            Navigation::openPlayerStageLink(*id);
        else if (std::optional<ReplayLink> replay = readReplayHandOver(text))
            Navigation::openReplayLink(*replay);
        else {
            DataManager::getInstance()->sendData(text);
            Navigation::showHandOver();
        }
    });
}

}  // namespace

AppDelegate::AppDelegate() = default;

AppDelegate::~AppDelegate() {
    HandOverSlot& slot = handOverSlot();
    std::lock_guard<std::mutex> lock(slot.mutex);
    if (slot.owner == this) {
        slot.queue.reset();
        slot.owner = nullptr;
    }
}

void AppDelegate::setFirstSceneFactory(std::function<engine::ScenePtr()> factory) {
    firstSceneFactory_ = std::move(factory);
}

bool AppDelegate::applicationDidFinishLaunching() {
    engine::Director& director = engine::Director::instance();
    {
        HandOverSlot& slot = handOverSlot();
        std::lock_guard<std::mutex> lock(slot.mutex);
        slot.queue = director.mainThreadQueue();
        slot.owner = this;
        for (const std::string& text : slot.pending) recordHandOver(director.mainThreadQueue(), text);
        slot.pending.clear();
    }

    // 1. A window of the game's title when the program gave the director none.
    if (!director.platform()) {
        engine::SdlPlatformOptions window;
        window.title = windowTitle();
        window.minimumSize = {kMinimumWindowWidth, kMinimumWindowHeight};
        std::unique_ptr<engine::Platform> platform = engine::createSdlPlatform(window);
        if (!platform) {
            engine::logLine("no window could be opened; running without one");
            platform = engine::createHeadlessPlatform({});
        }
        director.setPlatform(std::move(platform));
    }
    // 2. Design size 640 wide, as tall as the frame's aspect asks (multiply, then divide).
    const engine::Size frame = director.frameSize();
    director.setDesignResolution({640, frame.height * 640.0f / frame.width},
                                 engine::ResolutionPolicy::ExactFit);
    // A save write that fails from here on tells the player once.
    DataManager::setWriteFailureHandler(&SaveFailureAlert::report);
    // The player's own choices (language, motion, palette, service) over the
    // program's settings, before any screen is built.
    PlayerSettings::instance().load();
    PlayerSettings::instance().apply();
    // 3. Music volume.
    SoundManager::getInstance()->preLoad();
    // 4. 60 frames per second (the engine has no statistics overlay and only a 2D projection).
    director.setAnimationInterval(1.0 / 60.0);
    // 5. The title splash is shown once per launch. The flag only lives for
    // this launch (the next one sets it again), so it is not written on its
    // own: it goes to the file with whatever is written next.
    engine::UserDefaults::instance().setBool(savekeys::kSplashShown.name, false);
    // 6. Energy earned since the last run, before any scene is built: a first
    // scene that shows the gauge (a direct start on a stage) stamps "time", which
    // would lose everything regenerated while the app was closed.
    calcPoint();
    // The menu opens on the stage grid at every launch; within a launch it
    // comes back to the page a game was started from.
    DataManager::getInstance()->setIntData(savekeys::kMenuFocus, savekeys::kMenuFocus.fallback);
    // 7. The first scene.
    engine::ScenePtr first = firstSceneFactory_ ? firstSceneFactory_() : nullptr;
    if (!first) {
        engine::logLine("no first scene was given; starting with an empty one");
        first = engine::Scene::create();
    }
    director.runWithScene(first);
    return true;
}

void AppDelegate::applicationDidEnterBackground() {
    engine::Director::instance().stopAnimation();
    SoundManager::getInstance()->pause();
}

void AppDelegate::applicationWillEnterForeground() {
    engine::Director::instance().startAnimation();
    calcPoint();
    SoundManager::getInstance()->resume();
}

void AppDelegate::calcPoint() {
    const long long now = engine::currentClock().wallSecondsWhole();
    const long long last = DataManager::getInstance()->getInt64Data(savekeys::kPointTime);
    // One point per whole 30 s, in single precision, the fraction dropped. A
    // clock set back gives a negative gain; the points still never leave 0..100.
    const float interval = static_cast<float>(DataSprite::kSecondsPerPoint);
    DataSprite::creditPoints(static_cast<long long>(static_cast<float>(now - last) / interval));
    // A gauge already on screen shows the caught-up points now, not at its next point.
    DataSprite::getInstance()->showStoredPoints();
}

std::string AppDelegate::windowTitle(const std::string& editedFile) {
    if (editedFile.empty()) return "Pomu+";
    const size_t slash = editedFile.find_last_of('/');
    return (slash == std::string::npos ? editedFile : editedFile.substr(slash + 1)) + " \u2014 Pomu+";
}

void AppDelegate::handOver(const std::string& text) {
    HandOverSlot& slot = handOverSlot();
    std::lock_guard<std::mutex> lock(slot.mutex);
    if (std::shared_ptr<engine::MainThreadQueue> queue = slot.queue.lock()) {
        recordHandOver(queue, text);
    } else {
        slot.pending.push_back(text);
    }
}
