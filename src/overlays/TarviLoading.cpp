/*
 * Runs a showing of the spinner overlay on three flags and two timers. showLoadingWithCallback()
 * resets the flags and starts both timers; after that delayTimer(), timeout() or removeLoading()
 * ends the showing, whichever first finds its condition met. All three go through dismiss(), which
 * detaches the layer and then runs the stored handler. They cancel the timers before that call,
 * because the handler may start the next showing and its timers.
 */
#include "overlays/TarviLoading.h"

#include <string>
#include <vector>

#include "engine/action/Action.h"
#include "engine/base/Log.h"
#include "engine/scene/Director.h"
#include "overlays/OverlayLayout.h"

namespace {

const char* const kDelayKey = "delayTimer";
const char* const kTimeoutKey = "timeout";
const float kMinimumSeconds = 0.5f;
const float kMaximumSeconds = 30.0f;

}  // namespace

TarviLoading::TarviLoading() = default;

std::shared_ptr<TarviLoading> TarviLoading::getInstance() {
    thread_local std::shared_ptr<TarviLoading> instance = [] {
        auto loading = std::make_shared<TarviLoading>();
        loading->initialize();
        return loading;
    }();
    return instance;
}

void TarviLoading::initialize() {
    dim_ = overlay::buildBase(*this);
    spinner_ = engine::Sprite::create("common/1.png");
    addChild(spinner_, 100);
    layOut();
}

void TarviLoading::layOut() {
    overlay::placeBase(*this, *dim_);
    const engine::Size win = engine::Director::instance().winSize();
    spinner_->setPosition(win.width / 2, win.height / 2);
}

void TarviLoading::designSizeChanged(engine::Size, engine::Size) { layOut(); }

bool TarviLoading::showLoadingWithCallback(engine::Node* host, std::function<void(int)> handler) {
    if (parent() || !host) return false;
    // Timers left from an earlier showing must not act on this one.
    unscheduleAll();
    isDelayPassed_ = isRemoveRequested_ = isTimedOut_ = false;
    callback_ = std::move(handler);
    scheduleOnce(kDelayKey, [this](float dt) { delayTimer(dt); }, kMinimumSeconds);
    scheduleOnce(kTimeoutKey, [this](float dt) { timeout(dt); }, kMaximumSeconds);

    std::vector<engine::SpriteFrame> frames;
    for (int i = 1; i <= 4; ++i) frames.push_back(engine::SpriteFrame::fromFile("common/" + std::to_string(i) + ".png"));
    spinner_->stopAllActions();
    spinner_->runAction(engine::actions::repeatForever(engine::actions::animate(frames, 0.1f, true)));

    layOut();  // the window may have changed size since the last showing
    host->addChild(self(), overlay::kZOrder);
    return true;
}

void TarviLoading::dismiss(const char* logLine) {
    if (!parent()) return;
    // Detached before the handler runs, since showLoadingWithCallback() refuses while parent() is
    // set.
    removeFromParent(true);
    engine::debugText(logLine);
    // Called through a copy: a handler that shows the overlay again replaces the callback.
    if (std::function<void(int)> handler = callback_) handler(1);
}

void TarviLoading::delayTimer(float /*dt*/) {
    unschedule(kDelayKey);
    isDelayPassed_ = true;
    // A removal asked for at 0.2 s is carried out here at 0.5 s; one asked for at 3 s finds
    // isDelayPassed_ set and does not wait.
    if (isRemoveRequested_) {
        unscheduleAll();
        dismiss("ローディング消去A");
    }
}

void TarviLoading::timeout(float /*dt*/) {
    unscheduleAll();
    // Set before dismiss(): a handler that shows the overlay again resets both flags, and setting
    // them afterwards would mark the new showing as timed out.
    isTimedOut_ = true;
    isRemoveRequested_ = true;
    dismiss("ローディング消去B");
}

void TarviLoading::removeLoading() {
    if (isTimedOut_) return;
    // Marked first, so a handler that shows the overlay again starts clean.
    isRemoveRequested_ = true;
    if (isDelayPassed_) {
        unscheduleAll();
        dismiss("ローディング消去C");
    }
}

bool TarviLoading::isVisibleLoading() const { return parent() != nullptr; }
