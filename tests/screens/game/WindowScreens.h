#pragma once
// What the window-shape and window-resize tests share: a thread per game, the
// stage grid they check, and the alert they put over it.

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <thread>

#include "engine/scene/Director.h"
#include "overlays/TarviAlert.h"
#include "screens/game/HeadlessGame.h"
#include "screens/menu/MenuLayer.h"
#include "screens/stages/StageLayer.h"
#include "services/DataManager.h"
#include "support/OnWindow.h"
#include "text/Utility.h"

/// Every engine and game singleton is per thread and laid out for the window
/// it first meets, so each game runs on a thread of its own.
inline void onOwnThread(const std::function<void()>& body) { std::thread(body).join(); }

/// The stage page of a menu opened with stages 1 to 22 cleared and the review
/// prompt already answered; nullptr when the menu or its page is missing.
inline std::shared_ptr<StageLayer> openClearedGrid(HeadlessGame& game) {
    game.openStage(7);
    for (int stage = 1; stage <= 22; ++stage) DataManager::getInstance()->setStageData(stage);
    DataManager::getInstance()->setBoolData("pomu_plus_review", true);
    engine::Director::instance().replaceScene(MenuLayer::createScene());
    game.step(2);
    auto menu = MenuLayer::fromScene(engine::Director::instance().runningSceneRef());
    return menu ? std::dynamic_pointer_cast<StageLayer>(menu->childByTag(MenuLayer::kStagePageTag)) : nullptr;
}

/// Shows the two-button review alert over `host`.
inline void showReviewAlert(engine::Node* host) {
    auto alert = TarviAlert::getInstance();
    alert->showAlert(host);
    alert->setTitle(Utility::getLocalizedString("REVIEW"));
    alert->setText(Utility::getLocalizedString("REVIEW_TEXT"), Utility::getLocalizedString("NO"),
                   Utility::getLocalizedString("YES"));
}

/// Expects the alert that is up to fit the window: its dialog on it, its dim
/// layer covering all of it, margins included.
inline void expectAlertFits(const std::string& where) {
    auto alert = TarviAlert::getInstance();
    ASSERT_NE(alert->parent(), nullptr) << where << ": the alert went";
    expectOnWindow(*alert->verticalBar()->parent(), where + ": alert dialog");
    expectCoversWindow(*alert->children().front(), where + ": alert's dim layer");
}
