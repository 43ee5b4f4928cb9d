#include "navigation/Navigation.h"

#include "engine/io/FileUtils.h"
#include "engine/scene/Director.h"
#include "engine/base/Log.h"
#include "overlays/TarviLoading.h"
#include "screens/editor/EditorLayer.h"
#include "screens/editor/EditorSession.h"
#include "screens/game/GameLayer.h"
#include "screens/game/HeadlessDropPlayer.h"
#include "screens/find/FindLayer.h"
#include "screens/game/GameTutorialLayer.h"
#include "screens/menu/MenuLayer.h"
#include "screens/players/PlayersLayer.h"
#include "screens/stages/StageLayer.h"
#include "screens/title/TopLayer.h"
#include "services/PlayerStages.h"
#include "services/SoundManager.h"
#include "text/Utility.h"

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

void Navigation::toPlayerStage(const std::string& id, const std::string& document) {
    auto scene = GameLayer::createScene();
    PlayerStagePlay play{id, [id](bool cleared, std::optional<TrialDrop> drop) {
                             std::optional<ServiceDrop> clear;
                             if (cleared && drop) clear = ServiceDrop{drop->sizeTag, drop->x, drop->at};
                             PlayerStages::recordAttempt(id, cleared, clear);
                         }};
    GameLayer::fromScene(scene)->initWithPlayerStage(document, std::move(play));
    engine::Director::instance().replaceScene(scene);
}

void Navigation::openPlayerStage(const std::string& id, engine::Node* loadingHost,
                                 std::function<void(const std::string&)> failed) {
    thread_local bool opening = false;  // a second tap while the first is on its way does nothing
    if (opening) return;
    opening = true;
    if (loadingHost) TarviLoading::getInstance()->showLoadingWithCallback(loadingHost, nullptr);
    PlayerStages::open(id, [id, failed = std::move(failed)](PlayerStages::Opened opened) {
        opening = false;
        TarviLoading::getInstance()->removeLoading();
        if (opened.document) {
            toPlayerStage(id, *opened.document);
        } else if (failed) {
            failed(opened.why == ServiceReply::Kind::NotFound ? "STAGE_NOT_FOUND" : "SERVICE_UNREACHABLE");
        }
    });
}

void Navigation::openPlayerStageLink(const std::string& id) {
    engine::logLine("a link opens the player's stage %s", id.c_str());
    openPlayerStage(id, engine::Director::instance().runningScene(), [](const std::string& messageKey) {
        SoundManager::getInstance()->playBgm("sound/menu_bgm_loop.mp3");
        toMenu(Utility::getLocalizedString(messageKey), "OK");
    });
}

std::vector<std::shared_ptr<engine::Layer>> Navigation::addMenuPages(
    MenuLayer& menu, std::function<std::vector<engine::FocusTarget>()> tabs) {
    auto stages = StageLayer::create();
    menu.addChild(stages, 10, MenuLayer::kStagePageTag);
    // The page lives as the menu's child, so the menu outlives every call.
    stages->setLoadingHooks([&menu] { menu.startLoading(); }, [&menu] { menu.finishLoading(); });
    stages->setMenuTargets(tabs);
    stages->initialize();
    std::vector<std::shared_ptr<engine::Layer>> pages{stages};
    const std::pair<std::shared_ptr<MenuPage>, int> others[] = {{PlayersLayer::create(), PlayersLayer::kTag},
                                                               {FindLayer::create(), FindLayer::kTag}};
    for (const auto& [page, tag] : others) {
        page->setMenuTargets(tabs);
        menu.addChild(page, 10, tag);
        pages.push_back(page);
    }
    return pages;
}
