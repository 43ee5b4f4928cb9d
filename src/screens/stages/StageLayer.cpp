// The stage grid's set-up: the frame around the grid, the decision between
// the normal and the additional grid, the review prompt and the buttons.

#include "screens/stages/StageLayer.h"

#include <algorithm>

#include "engine/scene/Director.h"
#include "layout/FieldLayout.h"
#include "layout/FollowCentre.h"
#include "play/Progress.h"
#include "overlays/TarviAlert.h"
#include "services/DataManager.h"
#include "services/DataSprite.h"
#include "services/HttpManager.h"
#include "services/NativeCodeLauncher.h"
#include "services/Settings.h"
#include "services/SoundManager.h"
#include "text/HandOver.h"
#include "text/Utility.h"

namespace {

const char* const kSoundOn = "plus/stage/sound_on.png";
const char* const kSoundOff = "plus/stage/sound_off.png";
/// The sound button's pictures are shown as one 70 × 70 frame.
const engine::Rect kSoundFrame{0, 0, 70, 70};

}  // namespace

std::shared_ptr<StageLayer> StageLayer::create() {
    auto layer = std::make_shared<StageLayer>();
    layer->initWithColor(engine::Color4{255, 0, 0, 0});
    return layer;
}

StageLayer::StageLayer() = default;

StageLayer::~StageLayer() {
    if (scrollView_) scrollView_->setDelegate(nullptr);
}

void StageLayer::initialize() {
    const engine::Size win = engine::Director::instance().winSize();
    initWithColor(engine::Color4{255, 0, 0, 0}, win.width, win.height);
    // Scaled about the window centre so the field is 640 × 1136 units, all of
    // it on the window whatever its shape.
    setIgnoreAnchorForPosition(true);
    setAnchorPoint({0.5f, 0.5f});
    setScale(field::scale());

    levelToStart_ = 0;
    siblingInstalled_ =
        NativeCodeLauncher::getUrlSchemeEnabled(Settings::instance().siblingPackage) != 0;
    buildFrame();
    addKeyFocus();

    const engine::ValueVector cleared = DataManager::getInstance()->getStageData();
    if (progress::wantsAdditional(progress::stageNumbers(cleared)) && siblingInstalled_) {
        requestAdditionCount();
    } else {
        setNormalContents();
    }

    if (cleared.size() >= 16 && !DataManager::getInstance()->getBoolData(savekeys::kReviewShown)) {
        DataManager::getInstance()->setBoolData(savekeys::kReviewShown, true);
        showReviewPrompt();
    }
}

void StageLayer::buildFrame() {
    header_ = engine::Sprite::create("common/bg_black_top2.png");
    header_->setAnchorPoint({0.5f, 1});
    addChild(header_, 5);

    footer_ = engine::Sprite::create("common/bg_black_top.png");
    footer_->setFlippedY(true);
    footer_->setAnchorPoint({0.5f, 0});
    addChild(footer_, 5);

    scrollHolder_ = engine::Layer::create();
    addChild(scrollHolder_, 2);

    const bool soundOn = SoundManager::getInstance()->getSoundState();
    soundButton_ = engine::MenuItem::create(
        engine::Sprite::create(soundOn ? kSoundOn : kSoundOff, kSoundFrame),
        engine::Sprite::create(soundOn ? kSoundOn : kSoundOff, kSoundFrame), nullptr,
        [this](engine::MenuItem& item) { pushSoundBtn(item); });
    addChild(engine::Menu::create({soundButton_}), 99999);

    auto gauge = DataSprite::getInstance();
    gauge->init();
    addChild(gauge, 999999);

    title_ = engine::Sprite::create("plus/stage/title.png");
    addChild(title_, 9999);
    placeFrame();
}

void StageLayer::placeFrame() {
    const engine::Size win = engine::Director::instance().winSize();
    const float s = scaleX();
    // The window's edges in this page's (scaled) coordinates.
    const float top = (win.height + field::kHeight) / 2, bottom = (win.height - field::kHeight) / 2;
    const float halfWidth = win.width / 2 / s;
    // The header and the footer span the window's width and keep their
    // height on the field, so on a wide window they shade no more of the grid.
    header_->setPosition(win.width / 2, top);
    header_->setScaleX(1 / s);
    footer_->setPosition(win.width / 2, bottom);
    footer_->setScaleX(1 / s);
    // Menu items are placed relative to the window centre.
    soundButton_->setPosition(-halfWidth + 70, field::kHeight / 2 - 60);
    // Below the energy display, above the first row.
    title_->setPosition(win.width / 2, top - 125);
}

void StageLayer::designSizeChanged(engine::Size from, engine::Size to) {
    // Everything placed about the window centre moves with it; the frame and
    // the view are then placed for the new scale.
    field::followCentre(*this, from, to);
    setScale(field::scale());
    placeFrame();
    scrollHolder_->setPosition(0, 0);
    if (!scrollView_) return;  // the grid waits for the server's reply
    // How far the grid is scrolled down from its top row, kept.
    const float fromTop = scrollView_->contentOffset().y - scrollView_->minContainerOffset().y;
    placeScrollView();
    scrollView_->setContentOffset({scrollView_->contentOffset().x, scrollView_->minContainerOffset().y + fromTop});
    buildVisibleRows();
}

void StageLayer::setLoadingHooks(std::function<void()> started, std::function<void()> finished) {
    loadingStarted_ = std::move(started);
    loadingFinished_ = std::move(finished);
}

void StageLayer::requestAdditionCount() {
    if (loadingStarted_) loadingStarted_();
    auto self = std::static_pointer_cast<StageLayer>(shared_from_this());
    auto request = std::make_shared<HttpManager>();
    request->setUrl(HttpManager::serverUrl("%splus/count.json"));
    request->setMethod(engine::HttpRequest::Method::Get);
    request->setCustomResponseCallback(
        weakJsonCallback(self, &StageLayer::getAdditionCallbackSuccess),
        weakJsonCallback(self, &StageLayer::getAdditionCallbackError));
    engine::HttpClient::instance().send(request);
    request.reset();
}

void StageLayer::getAdditionCallbackSuccess(Json::Value reply) {
    if (loadingFinished_) loadingFinished_();
    // A negative count would lower "maxStage" below the built-in stages; the
    // cap keeps 50 + count inside the int range.
    const int count = HttpManager::intMember(reply, "count", 0);
    additionalCount_ = std::clamp(count, 0, kMaxAdditionalStages);
    setAdditionalContents();
}

void StageLayer::getAdditionCallbackError(Json::Value) {
    if (loadingFinished_) loadingFinished_();
    setNormalContents();
}

void StageLayer::showReviewPrompt() {
    auto alert = TarviAlert::getInstance();
    alert->showAlert(this);
    alert->setTitle(Utility::getLocalizedString("REVIEW"));
    alert->setText(Utility::getLocalizedString("REVIEW_TEXT"), Utility::getLocalizedString("NO"),
                   Utility::getLocalizedString("YES"));
    std::weak_ptr<StageLayer> weak = std::static_pointer_cast<StageLayer>(shared_from_this());
    alert->setCallback([weak](int index) {
        if (auto page = weak.lock()) page->reviewCallback(index);
    });
}

void StageLayer::reviewCallback(int index) {
    if (index == 0) NativeCodeLauncher::openBrowser(Settings::instance().reviewUrl);
}

void StageLayer::pushSoundBtn(engine::MenuItem&) {
    const bool on = SoundManager::getInstance()->changeSoundState();
    const char* picture = on ? kSoundOn : kSoundOff;
    soundButton_->setNormalImage(picture, kSoundFrame);
    soundButton_->setSelectedImage(picture, kSoundFrame);
}

void StageLayer::pushAd(engine::MenuItem&) {
    NativeCodeLauncher::openBrowser(Settings::instance().siblingStoreUrl);
    if (NativeCodeLauncher::host().linksLeaveTheGame()) engine::Director::instance().end();
}

void StageLayer::scrollViewDidScroll(engine::ScrollView&) {
    scrolled_ = true;
    buildVisibleRows();
}

void StageLayer::scrollViewDidZoom(engine::ScrollView&) {}
