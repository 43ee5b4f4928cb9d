#include "navigation/Navigation.h"

#include "engine/io/FileUtils.h"
#include "engine/scene/Director.h"
#include "overlays/TarviAlert.h"
#include "screens/editor/EditorLayer.h"
#include "screens/editor/EditorSession.h"
#include "screens/game/GameLayer.h"
#include "screens/game/HeadlessDropPlayer.h"
#include "screens/game/GameTutorialLayer.h"
#include "screens/menu/MenuLayer.h"
#include "screens/stages/StageLayer.h"
#include "screens/title/TopLayer.h"

engine::ScenePtr Navigation::firstScene(int stage) {
    return stage > 0 ? createGameScene(stage) : TopLayer::createScene();
}

engine::ScenePtr Navigation::createGameScene(int stage) {
    engine::ScenePtr scene;
    if (stage <= 4) {
        scene = GameTutorialLayer::createScene();
        GameLayer::fromScene(scene)->initWithLevel(stage);
    } else if (stage <= 50) {
        scene = GameLayer::createScene();
        GameLayer::fromScene(scene)->initWithLevel(stage);
    } else {
        scene = GameLayer::createScene();
        GameLayer::fromScene(scene)->initWithAdditional(stage - 50);
    }
    return scene;
}

void Navigation::toStage(int stage) { engine::Director::instance().replaceScene(createGameScene(stage)); }

void Navigation::toMenu() { engine::Director::instance().replaceScene(MenuLayer::createScene()); }

void Navigation::showHandOver() {
    std::shared_ptr<MenuLayer> menu = MenuLayer::fromScene(engine::Director::instance().runningSceneRef());
    if (!menu) return;
    std::weak_ptr<MenuLayer> weak = menu;
    menu->schedule("showHandOver", [weak](float) {
        std::shared_ptr<MenuLayer> shown = weak.lock();
        if (!shown || TarviAlert::isVisibleAlert()) return;
        auto* page = dynamic_cast<StageLayer*>(shown->childByTag(MenuLayer::kStagePageTag).get());
        if (page && page->levelToStart() != 0) return;  // on its way to a game
        shown->unschedule("showHandOver");
        toMenu();
    });
}

void Navigation::toMenu(const std::string& message, const std::string& caption) {
    auto scene = MenuLayer::createScene();
    if (auto menu = MenuLayer::fromScene(scene)) menu->setText(message, caption);
    engine::Director::instance().replaceScene(scene);
}

void Navigation::toTrial(const std::string& document, std::optional<TrialDrop> drop, std::function<void()> back) {
    auto scene = GameLayer::createScene();
    GameLayer::fromScene(scene)->initWithTrial(document, GameTrial{drop, std::move(back)});
    engine::Director::instance().replaceScene(scene);
}

DropPlayerFactory Navigation::trialDropPlayers(const std::string& document) {
    // The packed resources: the search path that holds the string table.
    const std::string table = engine::FileUtils::instance().fullPath("data/str.plist");
    const std::string resources = table.substr(0, table.size() - std::string("data/str.plist").size());
    StageSource source;
    source.kind = StageSource::Kind::Document;
    source.text = document;
    return headlessDropPlayers(std::move(source), resources);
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
