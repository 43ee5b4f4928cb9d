#include "navigation/Navigation.h"

#include "engine/scene/Director.h"
#include "play/Progress.h"
#include "screens/editor/EditorLayer.h"
#include "screens/editor/EditorSession.h"
#include "screens/game/GameLayer.h"
#include "solving/AttemptDropPlayers.h"
#include "screens/game/GameTutorialLayer.h"
#include "screens/menu/MenuLayer.h"
#include "screens/stages/StageLayer.h"
#include "screens/title/TopLayer.h"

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

void Navigation::toStage(int stage) { engine::Director::instance().replaceScene(createGameScene(stage)); }

void Navigation::toMenu() { engine::Director::instance().replaceScene(MenuLayer::createScene()); }

void Navigation::toMenu(const std::string& message, const std::string& caption) {
    auto scene = MenuLayer::createScene();
    if (auto menu = MenuLayer::fromScene(scene)) menu->setText(message, caption);
    engine::Director::instance().replaceScene(scene);
}

void Navigation::toTrial(const StageSource& stage, std::optional<TrialDrop> drop, std::function<void()> back) {
    const bool tutorial = progress::isTutorial(playedStageNumber(stage));
    auto scene = tutorial ? GameTutorialLayer::createScene() : GameLayer::createScene();
    GameLayer::fromScene(scene)->initWithTrial(stage, GameTrial{drop, std::move(back), std::nullopt});
    engine::Director::instance().replaceScene(scene);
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
    engine::Director::instance().replaceScene(createEditorScene(session));
}

std::vector<std::shared_ptr<engine::Layer>> Navigation::addMenuPages(MenuLayer& menu) {
    auto stages = StageLayer::create();
    menu.addChild(stages, 10, MenuLayer::kStagePageTag);
    // The page lives as the menu's child, so the menu outlives every call.
    stages->setLoadingHooks([&menu] { menu.startLoading(); }, [&menu] { menu.finishLoading(); });
    stages->initialize();
    return {stages};
}
