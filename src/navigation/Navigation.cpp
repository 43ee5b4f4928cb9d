#include "navigation/Navigation.h"

#include "engine/base/Log.h"
#include "engine/io/ArrivingFiles.h"
#include "engine/scene/Director.h"
#include "overlays/TarviLoading.h"
#include "play/Progress.h"
#include "screens/editor/EditorLayer.h"
#include "screens/editor/EditorSession.h"
#include "screens/game/GameLayer.h"
#include "solving/AttemptDropPlayers.h"
#include "screens/game/GameTutorialLayer.h"
#include "screens/menu/MenuLayer.h"
#include "screens/stages/StageLayer.h"
#include "screens/title/TopLayer.h"

namespace {

/// Replaces the running scene with the one `make` builds, once the program's
/// files are all there (a page fetches the later screens' pictures and the
/// music after its first screen): until then the loading overlay shows over
/// the running scene.
void replaceWhenHere(std::function<engine::ScenePtr()> make) {
    if (engine::arriving::allHere()) {
        engine::Director::instance().replaceScene(make());
        return;
    }
    engine::logLine("the next screen waits for the files still coming");
    if (engine::Scene* running = engine::Director::instance().runningScene())
        TarviLoading::getInstance()->showLoadingWithCallback(running, {});
    engine::arriving::whenAllHere([make = std::move(make)] {
        TarviLoading::getInstance()->removeLoading();
        engine::Director::instance().replaceScene(make());
    });
}

}  // namespace

engine::ScenePtr Navigation::firstScene(int stage) {
    return stage > 0 ? createGameScene(stage) : TopLayer::createScene();
}

engine::ScenePtr Navigation::createGameScene(int stage) {
    engine::ScenePtr scene;
    if (progress::isTutorial(stage) || stage < 1) {
        scene = GameTutorialLayer::createScene();
        GameLayer::fromScene(scene)->initWithLevel(stage);
    } else if (progress::isBuiltin(stage)) {
        scene = GameLayer::createScene();
        GameLayer::fromScene(scene)->initWithLevel(stage);
    } else {
        scene = GameLayer::createScene();
        GameLayer::fromScene(scene)->initWithAdditional(progress::additionalNumber(stage));
    }
    return scene;
}

void Navigation::toStage(int stage) {
    replaceWhenHere([stage] { return createGameScene(stage); });
}

void Navigation::toMenu() { replaceWhenHere(MenuLayer::createScene); }

void Navigation::toMenu(const std::string& message, const std::string& caption) {
    replaceWhenHere([message, caption] {
        auto scene = MenuLayer::createScene();
        if (auto menu = MenuLayer::fromScene(scene)) menu->setText(message, caption);
        return scene;
    });
}

void Navigation::toTrial(const StageSource& stage, std::optional<TrialDrop> drop, std::function<void()> back) {
    replaceWhenHere([stage, drop, back = std::move(back)] {
        const bool tutorial = progress::isTutorial(playedStageNumber(stage));
        auto scene = tutorial ? GameTutorialLayer::createScene() : GameLayer::createScene();
        GameLayer::fromScene(scene)->initWithTrial(stage, GameTrial{drop, back, std::nullopt});
        return scene;
    });
}

DropPlayerFactory Navigation::trialDropPlayers(const StageSource& stage) {
    return attemptDropPlayers(stage, "");  // a level text or a document needs no packed file
}

std::shared_ptr<EditorSession> Navigation::openEditor(const std::string& path, std::string& error) {
    return EditorSession::open(path, error);
}

std::shared_ptr<EditorSession> Navigation::openEditorOnText(const std::string& name, const std::string& text,
                                                            std::string& error) {
    return EditorSession::fromText(name, text, error);
}

engine::ScenePtr Navigation::createEditorScene(const std::shared_ptr<EditorSession>& session) {
    return EditorLayer::createScene(session);
}

void Navigation::toEditor(const std::shared_ptr<EditorSession>& session) {
    replaceWhenHere([session] { return createEditorScene(session); });
}

std::vector<std::shared_ptr<engine::Layer>> Navigation::addMenuPages(MenuLayer& menu) {
    auto stages = StageLayer::create();
    menu.addChild(stages, 10, MenuLayer::kStagePageTag);
    // The page lives as the menu's child, so the menu outlives every call.
    stages->setLoadingHooks([&menu] { menu.startLoading(); }, [&menu] { menu.finishLoading(); });
    stages->initialize();
    return {stages};
}
