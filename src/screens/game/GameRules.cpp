// The screen's side of an attempt: starting it with the stage's balls,
// stepping and drawing it every frame, its events (a ball hit, the try bar,
// the countdown's digits) and the end of an attempt with its result.

#include <json/value.h>

#include <cstdio>

#include "engine/action/Action.h"
#include "engine/base/Log.h"
#include "engine/io/FileUtils.h"
#include "engine/scene/Director.h"
#include "layout/FieldLayout.h"
#include "play/Progress.h"
#include "screens/game/GameLayer.h"
#include "screens/game/ResultLayer.h"
#include "services/DataManager.h"
#include "services/NativeCodeLauncher.h"
#include "services/Settings.h"
#include "services/Trace.h"
#include "stagedoc/LevelFile.h"
#include "stagedoc/StageDocument.h"

namespace {

// Callbacks of one attempt; cleanObject cancels them (a pending share bonus
// is not one of them and survives the end of an attempt).
constexpr const char* kAttemptTimers[] = {"updateGame", "getScreenshot", "showResult", "gameStart"};

void logProblems(const std::string& source, const StageReading& reading) {
    for (const StageProblem& p : reading.problems)
        engine::logLine("%s:%d: %s", source.c_str(), p.line, p.message.c_str());
}

}  // namespace

engine::Vec2 GameLayer::layerPoint(engine::Vec2 p) { return {p.x, field::bottom() + p.y}; }

void GameLayer::addBallSprite(size_t i) {
    auto ball = BallSprite::create();
    ball->initWithBall(attempt_->ball(i), layerPoint(attempt_->ball(i).position));
    balls_.push_back(ball);
    fieldLayer_->addChild(ball, 20);
}

void GameLayer::placeBalls() {
    if (!attempt_) return;
    for (size_t i = 0; i < balls_.size() && i < attempt_->ballCount(); ++i)
        balls_[i]->setPosition(layerPoint(attempt_->ball(i).position));
    if (heldBall_ && attempt_->ballInHand()) heldBall_->setPosition(layerPoint(attempt_->heldBall().position));
}

void GameLayer::setEnemy() {
    StageReading reading;
    // Stages 1 and 2 are the tutorial's own fields (none, the still ball): no file is read.
    if (progress::isBuiltin(stageNumber_) && stageNumber_ > 2) {
        char path[32];
        std::snprintf(path, sizeof path, "data/lvl%d.csv", stageNumber_);
        reading = readLevelText(trial_ && trial_->levelText ? *trial_->levelText
                                                            : engine::FileUtils::instance().readText(path));
        logProblems(path, reading);  // short lines are skipped, the rest is played
    } else if (!progress::isBuiltin(stageNumber_)) {
        reading = readStageDocument(stageDocument_);  // checked when it arrived (isPlayableDocument)
    }
    attempt_ = std::make_unique<Attempt>(AttemptStage::numbered(stageNumber_, std::move(reading.balls)), chosenSize_);
    // A choice made inside a frame (a tap) comes after that frame's rules but
    // before its physics: the attempt's world takes that frame's step now.
    if (engine::Director::instance().isInFrame()) attempt_->advance();
    for (size_t i = 0; i < attempt_->ballCount(); ++i) addBallSprite(i);
}

bool GameLayer::isPlayableDocument(const std::string& document) const {
    const StageReading reading = readStageDocument(document);
    if (!reading.ok()) logProblems("stage document " + std::to_string(stageNumber_), reading);
    return reading.ok();
}

void GameLayer::updateGame(float) {
    if (state_ != kStateRunning || !attempt_) return;
    pauseUnderAlert();
    if (state_ != kStateRunning) return;
    const std::vector<AttemptEvent> events = attempt_->step();
    placeBalls();
    for (const AttemptEvent& event : events) {
        switch (event.kind) {
            case AttemptEvent::Kind::BallHit:
                if (size_t(event.ball) < balls_.size()) balls_[size_t(event.ball)]->changeBallType(BallType::Hit);
                break;
            case AttemptEvent::Kind::TryBarOffered: setTryBarEnabled(true); break;
            case AttemptEvent::Kind::Countdown: startCountdown(event.digit); break;
            case AttemptEvent::Kind::BallOut: break;
            case AttemptEvent::Kind::Ended:
                if (event.end == AttemptEnd::Cleared) {
                    gameOver(true);
                } else if (event.end == AttemptEnd::Countdown) {
                    gameoverFromCountdown();
                } else {
                    lose(event.end);
                }
                return;
        }
    }
}

void GameLayer::startCountdown(int digit) {
    if (digit == 3) {
        Json::Value event;
        event["event"] = "countdown";
        event["stage"] = stageNumber_;
        trace::emit(event);
    }
    engine::Size win = field::window();
    char path[16];
    std::snprintf(path, sizeof path, "game/%d.png", digit);
    auto sprite = engine::Sprite::create(path);
    sprite->setPosition(win.width / 2, win.height / 2);
    sprite->setOpacity(0);
    countdownLayer_->addChild(sprite, 100);
    using namespace engine::actions;
    sprite->runAction(sequence({fadeIn(0.5f), delay(0.3f), fadeOut(0.2f), removeSelf()}));
}

void GameLayer::gameoverFromCountdown() { lose(AttemptEnd::Countdown); }

void GameLayer::lose(AttemptEnd why) {
    lastEnd_ = why;
    gameOver(false);
}

void GameLayer::cleanObject() {
    endPause();  // the attempt takes the pause with it: the next one starts in a normal world
    if (attempt_) attempt_->abandon();
    for (const char* key : kAttemptTimers) unschedule(key);
    aimLine_->stopAllActions();
    aimLine_->setVisible(false);
    aimLine_->setOpacity(255);
    for (const BallSpritePtr& ball : balls_) {
        ball->unscheduleAll();
        ball->removeFromParent();
    }
    // A ball still in hand is not in the list: take it off the field too.
    if (heldBall_) {
        heldBall_->unscheduleAll();
        heldBall_->removeFromParent();
    }
    countdownLayer_->removeAllChildren();
    balls_.clear();
}

void GameLayer::gameOver(bool cleared) {
    if (cleared) lastEnd_ = AttemptEnd::Cleared;
    isCleared_ = cleared;
    cleanObject();
    setTryBarEnabled(false);
    state_ = kStateEnded;

    DataManager& data = *DataManager::getInstance();
    const bool nextAllowed =
        !trial_ && !playerStage_ && progress::offersNext(
                       stageNumber_, progress::stageNumbers(data.getStageData()),
                       [] { return NativeCodeLauncher::getUrlSchemeEnabled(Settings::instance().siblingPackage) != 0; },
                       data.getIntData(savekeys::kMaxStage));

    ++attemptsFinished_;
    Json::Value event;
    event["event"] = "gameover";
    event["stage"] = stageNumber_;
    event["cleared"] = cleared;
    event["next"] = nextAllowed;
    trace::emit(event);

    resultLayer_->finishedGame(cleared, nextAllowed, stageNumber_);
    scheduleOnce("showResult", [this](float dt) { showResult(dt); }, 0.5f);
    if (cleared && stageNumber_ != 0 && !trial_ && !playerStage_) data.setStageData(stageNumber_);
    if (!trial_) recordInHistory();  // a trial (a play-test, a replay) is no attempt of the player's
    if (playerStage_ && playerStage_->onAttemptEnd)
        playerStage_->onAttemptEnd(cleared, hasDropped_ ? std::optional<TrialDrop>(lastDrop_) : std::nullopt);
    if (trial_ && trial_->onAttemptEnd)
        trial_->onAttemptEnd(cleared, hasDropped_ ? std::optional<TrialDrop>(lastDrop_) : std::nullopt);
    if (playerStage_ && playerStage_->resultNote) resultLayer_->setNote(playerStage_->resultNote());
}
