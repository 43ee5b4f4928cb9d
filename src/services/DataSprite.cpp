/*
 * Keeps the player's energy points and shows them as a gauge with a points label and a countdown.
 * One instance per thread moves from screen to screen: init() detaches it, places it for the
 * current window and keeps its one-second timer running, building the children on the first call
 * alone. Each tick goes through timeUpdate(), and a finished countdown credits a point. Credits
 * pass through creditPoints(), which clamps and stores the total, and then showPoints(), which
 * draws it. The stored value is the authority; the widget keeps just the seconds left.
 */
#include "services/DataSprite.h"

#include <algorithm>
#include <string>

#include "engine/action/Action.h"
#include "engine/base/Clock.h"
#include "engine/scene/Director.h"
#include "layout/FieldPhysics.h"
#include "services/DataManager.h"

namespace {

const int kCap = DataSprite::kMaxPoints;
const int kInterval = DataSprite::kSecondsPerPoint;
const int kBigBonus = 80;    // a share bonus above this stamps "shareTime"
const char* const kTimerKey = "timeUpdate";

long long now() { return engine::currentClock().wallSecondsWhole(); }

}  // namespace

DataSprite::DataSprite() = default;

// The static pointer keeps the node alive while no screen holds it, so the countdown resumes where
// it stood.
std::shared_ptr<DataSprite> DataSprite::getInstance() {
    thread_local std::shared_ptr<DataSprite> instance = std::make_shared<DataSprite>();
    return instance;
}

// Returns false from the call that builds the widget and true from later ones.
bool DataSprite::init() {
    if (parent()) removeFromParent(true);  // also stops the timer
    const bool first = !built_;
    // Placed for the window of the screen it joins (the window may have been
    // resized since the last one).
    const engine::Size win = engine::Director::instance().winSize();
    setPosition(win.width / 2, (win.height + field::kHeight) / 2 - 80);
    if (first) {
        initialize();
    } else if (isScheduled(kTimerKey)) {
        return true;
    }
    schedule(kTimerKey, [this](float dt) { timeUpdate(dt); }, 1.0f);
    return !first;
}

void DataSprite::initialize() {
    built_ = true;
    initWithFile("plus/select/gauge_none.png");
    const engine::Size frame = contentSize();
    secondsLeft_ = kInterval;
    const int points = DataManager::getInstance()->getIntData(savekeys::kPoint);

    gauge_ = engine::Sprite::create("plus/select/gauge.png");
    gauge_->setAnchorPoint({0, 0.5f});
    gauge_->setPosition(0, frame.height / 2);
    // Starts at the stored total, so that the credit at the end of the build animates from there.
    gauge_->setScaleX(points / 100.0f);
    addChild(gauge_);

    pointsLabel_ = engine::Label::createWithSystemFont("0pt", 80);
    pointsLabel_->setScale(0.5f);
    pointsLabel_->setTextColor({0, 255, 145, 255});
    pointsLabel_->setPosition(frame.width / 2, frame.height / 2 + 40);
    addChild(pointsLabel_);

    countdownLabel_ = engine::Label::createWithSystemFont("0", 75);
    countdownLabel_->setScale(0.5f);
    countdownLabel_->setTextColor({118, 118, 118, 255});  // 4.5 : 1 on black at least
    countdownLabel_->setPosition(frame.width + 80, frame.height / 2 + 15);
    addChild(countdownLabel_);

    // Building the widget itself earns a point; the labels must exist by now, as this fills them.
    changePointData(+1);
}

void DataSprite::timeUpdate(float /*dt*/) {
    const int old = secondsLeft_;
    secondsLeft_ = old - 1;
    // At 2 the label goes to 1; at 1 it goes straight back to the full interval, so 0 is never
    // shown.
    if (old <= 1) {
        secondsLeft_ = kInterval;
        changePointData(+1);
    }
    if (countdownLabel_) countdownLabel_->setString(std::to_string(secondsLeft_));
}

// Works before the widget is built. A stored 5 with a delta of -20 gives 0, and the time is
// stamped even when the total stays the same.
int DataSprite::creditPoints(long long delta) {
    DataManager* data = DataManager::getInstance();
    // Wide arithmetic: the stored values come from a file the player can edit.
    const int points = static_cast<int>(
        std::clamp<long long>(static_cast<long long>(data->getIntData(savekeys::kPoint)) + delta, 0, kCap));
    data->setIntData(savekeys::kPoint, points);
    data->setInt64Data(savekeys::kPointTime, now());
    return points;
}

void DataSprite::changePointData(int delta) { showPoints(creditPoints(delta)); }

// Redraws from the store without writing, so a stored value out of range is clamped on screen
// only.
void DataSprite::showStoredPoints() {
    if (built_) showPoints(std::clamp(DataManager::getInstance()->getIntData(savekeys::kPoint), 0, kCap));
}

void DataSprite::showPoints(int points) {
    if (!built_) return;
    pointsLabel_->setString(std::to_string(points) + "pt");
    countdownLabel_->setVisible(points < kCap);
    // A scaling still running would pull the gauge towards its old total.
    gauge_->stopAllActions();
    gauge_->runAction(engine::actions::scaleTo(0.5f, points / 100.0f, 1.0f));
}

// Reading empties the bonus, so a second call gets 0 and the caller must hand the result on.
int DataSprite::takeShareInsentive() {
    DataManager* data = DataManager::getInstance();
    const int bonus = data->getIntData(savekeys::kShareBonus);
    data->setIntData(savekeys::kShareBonus, 0);
    return bonus;
}

void DataSprite::giveShareInsentive(int bonus) {
    changePointData(bonus);
    // A bonus of 80 leaves the share time alone and 81 stamps it, even when the cap cuts the
    // points credited.
    if (bonus > kBigBonus) DataManager::getInstance()->setInt64Data(savekeys::kShareTime, now());
}
