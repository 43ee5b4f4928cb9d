// The ways into a game: a built-in stage at once, an additional stage after
// its document has been downloaded, a player's stage with its document at
// hand, and the way out when it cannot be had.

#include "engine/event/Events.h"
#include "engine/net/HttpClient.h"
#include "engine/scene/Director.h"
#include "navigation/Navigation.h"
#include "overlays/TarviLoading.h"
#include "play/Progress.h"
#include "screens/game/GameLayer.h"
#include "services/HttpManager.h"
#include "services/NativeCodeLauncher.h"
#include "services/SoundManager.h"
#include "text/Utility.h"

void GameLayer::initWithLevel(int n) {
    SoundManager::getInstance()->playBgm("sound/game_bgm.mp3");
    NativeCodeLauncher::sendEvent("Pomu+【ステージ（ノーマル）】", "", "", 9999);
    stageNumber_ = n;
    stageDocument_.clear();
    initCommon();
}

void GameLayer::enterAdditional(int n) {
    SoundManager::getInstance()->playBgm("sound/game_bgm.mp3");
    NativeCodeLauncher::sendEvent("Pomu+【ステージ（追加）】", "", "", 9999);
    stageNumber_ = progress::additionalStage(n);
    stageDocument_.clear();
}

void GameLayer::initWithAdditional(int n) {
    enterAdditional(n);
    isDownloading_ = true;
    setLoading(true);
    // Until its document arrives the screen is unbuilt and has no back key of
    // its own: this one leaves for the menu at once, so the player is never
    // held on a screen they cannot leave. Once built, the result's key takes over.
    engine::KeyListener keys;
    keys.onReleased = [this](engine::KeyCode key) {
        if (key != engine::KeyCode::Back || !isDownloading_) return;
        isDownloading_ = false;
        setLoading(false);
        toHome();
    };
    engine::Director::instance().eventDispatcher().addKeyListener(std::move(keys), *this);
    auto request = std::make_shared<HttpManager>();
    request->setUrl(HttpManager::serverUrl("%splusadditions/%d.json", n));
    request->setMethod(engine::HttpRequest::Method::Get);
    // The client may outlive this screen: a late reply must not reach it.
    auto self = std::static_pointer_cast<GameLayer>(this->self());
    request->setCustomResponseCallback(weakJsonCallback(self, &GameLayer::additionalStageCallbackSuccess),
                                       weakJsonCallback(self, &GameLayer::findStageCallbackError));
    engine::HttpClient::instance().send(request);
}

void GameLayer::initWithDocument(int n, const std::string& document) {
    enterAdditional(n);
    startWithDocument(document);
}

void GameLayer::initWithPlayerStage(const std::string& document, PlayerStagePlay play) {
    enterAdditional(1);  // played as the stage service plays it: additional stage 1
    playerStage_ = std::move(play);
    startWithDocument(document);
}

void GameLayer::startWithDocument(const std::string& document) {
    // Checked before the choice is offered: a stage that cannot be played costs nothing.
    if (!isPlayableDocument(document)) {
        findStageCallbackError(HttpManager::synthesizedError());
        return;
    }
    stageDocument_ = document;
    initCommon();
}

void GameLayer::additionalStageCallbackSuccess(Json::Value reply) {
    isDownloading_ = false;
    setLoading(false);
    Json::Value json = reply.isObject() ? reply["json"] : Json::Value();
    std::string document = json.isString() ? json.asString() : "";
    if (document.empty()) {
        findStageCallbackError(HttpManager::synthesizedError());
        return;
    }
    startWithDocument(document);
}

void GameLayer::findStageCallbackError(Json::Value reply) {
    isDownloading_ = false;
    setLoading(false);
    unscheduleAll();  // nothing of this screen runs on while the menu takes over
    if (trial_) {  // a trial goes back where it came from
        trial_->onLeave();
        return;
    }
    const char* key = HttpManager::intMember(reply, "error", 0) != 0 ? "NO_STAGES" : "NETWORK_ERROR";
    SoundManager::getInstance()->playBgm("sound/menu_bgm_loop.mp3");
    Navigation::toMenu(Utility::getLocalizedString(key), "OK");
}

void GameLayer::setLoading(bool show) {
    if (!show) {
        TarviLoading::getInstance()->removeLoading();
        return;
    }
    // The overlay gives up after 30 s while the download may run on: a screen
    // still waiting for its document then leaves as on a network error, so no
    // unbuilt screen is left behind.
    std::weak_ptr<GameLayer> weak = std::static_pointer_cast<GameLayer>(self());
    TarviLoading::getInstance()->showLoadingWithCallback(this, [weak](int) {
        auto layer = weak.lock();
        if (layer && layer->isDownloading_) layer->findStageCallbackError(HttpManager::synthesizedError());
    });
}
