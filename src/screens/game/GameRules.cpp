// The rules of an attempt: the stage's balls, the per-frame judgement, the
// contact rule, the stall countdown and the end of an attempt.

#include <json/value.h>

#include <algorithm>
#include <cstdio>

#include "engine/action/Action.h"
#include "engine/base/Log.h"
#include "engine/io/FileUtils.h"
#include "engine/scene/Director.h"
#include "layout/FieldLayout.h"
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

/// The reading of a stage document, kept for the next attempt at the same
/// document on this thread: the stage tool plays one document thousands of
/// times, and reading it was a good part of each attempt's set-up.
const StageReading& documentReading(const std::string& document) {
    thread_local std::string lastDocument;
    thread_local StageReading last;
    thread_local bool read = false;
    if (!read || document != lastDocument) {
        last = readStageDocument(document);
        lastDocument = document;
        read = true;
    }
    return last;
}

}  // namespace

void GameLayer::addStageBall(const BallSpritePtr& ball) {
    engine::Vec2 p = ball->position();
    float h = field::window().height;
    ball->setPosition(p.x, p.y - (1136 - h) / 2);
    balls_.push_back(ball);
    fieldLayer_->addChild(ball, 20);
}

void GameLayer::setEnemy() {
    StageReading levelReading;
    const StageReading* reading = &levelReading;
    if (stageNumber_ <= 50) {
        char path[32];
        std::snprintf(path, sizeof path, "data/lvl%d.csv", stageNumber_);
        levelReading = readLevelText(engine::FileUtils::instance().readText(path));
        logProblems(path, levelReading);  // short lines are skipped, the rest is played
    } else {
        reading = &documentReading(stageDocument_);  // checked when it arrived (isPlayableDocument)
    }
    for (const BallDescription& values : reading->balls) {
        auto ball = BallSprite::create();
        ball->initWithParamsWithType(values, BallType::Enemy);
        addStageBall(ball);
    }
}

bool GameLayer::isPlayableDocument(const std::string& document) const {
    const StageReading& reading = documentReading(document);
    if (!reading.ok()) logProblems("stage document " + std::to_string(stageNumber_), reading);
    return reading.ok();
}

void GameLayer::updateGame(float dt) {
    if (state_ != kStateRunning) return;
    pauseUnderAlert();
    elapsed_ += dt;
    const float top = field::top(), bottom = field::bottom();
    bool allGone = true, failed = false, playerLost = false, enemyAlive = false, stalled = false;
    for (const BallSpritePtr& ball : balls_) {
        float y = ball->position().y;
        float vy = ball->physicsBody() ? ball->physicsBody()->velocity().y : 0;
        bool enemy = ball->type() == BallType::Enemy;
        if (enemy && y > top) failed = true;
        allGone = allGone && (y < bottom - 50 && vy < 0);
        if (!isStarted_ && enemy && y > bottom) {
            isStarted_ = true;
            elapsed_ = 0;
        }
        if (y < -100 && ball->type() == BallType::Player && !tryButton_->isEnabled()) playerLost = true;
        if (enemy && vy >= -100) enemyAlive = true;
        if (elapsed_ > 9.0f && !isCountdown_ && enemy && vy > -80 && vy < 0) stalled = true;
    }
    if (playerLost && enemyAlive) {
        setTryBarEnabled(true);
        if (stageNumber_ == 1 || stageNumber_ == 2) setTryBarEnabled(false);  // no restart bar there
    }
    if (allGone && !ballInHand_) {
        gameOver(true);
        return;
    }
    if (failed) {
        lose(AttemptEnd::Top);
        return;
    }
    if (stalled) {
        isCountdown_ = true;
        startCountdown();
    }
}

bool GameLayer::onContactBegin(engine::PhysicsContact& contact) {
    auto* a = contact.a ? dynamic_cast<BallSprite*>(contact.a->node()) : nullptr;
    auto* b = contact.b ? dynamic_cast<BallSprite*>(contact.b->node()) : nullptr;
    if (!a || !b) return true;
    if (a->type() == BallType::Player && b->type() == BallType::Enemy) b->changeBallType(BallType::Hit);
    if (b->type() == BallType::Player && a->type() == BallType::Enemy) a->changeBallType(BallType::Hit);
    return true;
}

void GameLayer::startCountdown() {
    Json::Value event;
    event["event"] = "countdown";
    event["stage"] = stageNumber_;
    trace::emit(event);

    engine::Size win = field::window();
    std::weak_ptr<GameLayer> weak = std::static_pointer_cast<GameLayer>(self());
    using namespace engine::actions;
    for (int i = 0; i < 3; ++i) {
        char path[16];
        std::snprintf(path, sizeof path, "game/%d.png", 3 - i);
        auto digit = engine::Sprite::create(path);
        digit->setPosition(win.width / 2, win.height / 2);
        digit->setOpacity(0);
        countdownLayer_->addChild(digit, 100);
        std::vector<engine::ActionPtr> steps{delay(float(i)), fadeIn(0.5f), delay(0.3f), fadeOut(0.2f)};
        if (i == 2) {
            steps.push_back(delay(0.5f));
            steps.push_back(call([weak] {
                if (auto layer = weak.lock()) layer->gameoverFromCountdown();
            }));
        }
        steps.push_back(removeSelf());
        digit->runAction(sequence(std::move(steps)));
    }
}

void GameLayer::gameoverFromCountdown() { lose(AttemptEnd::Countdown); }

void GameLayer::lose(AttemptEnd why) {
    lastEnd_ = why;
    gameOver(false);
}

void GameLayer::cleanObject() {
    endPause();  // the attempt takes the pause with it: the next one starts in a normal world
    for (const char* key : kAttemptTimers) unschedule(key);
    aimLine_->stopAllActions();
    aimLine_->setVisible(false);
    aimLine_->setOpacity(255);
    for (const BallSpritePtr& ball : balls_) {
        ball->unscheduleAll();
        if (ball->physicsBody()) ball->physicsBody()->removeFromWorld();
        ball->removeFromParent();
    }
    // A ball still in hand was never added to the list: take it off the field too,
    // or it would fall (and leave trails) for the rest of the screen's life.
    if (heldBall_ && ballInHand_) {
        heldBall_->unscheduleAll();
        if (heldBall_->physicsBody()) heldBall_->physicsBody()->removeFromWorld();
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
    bool nextAllowed = true;
    if (stageNumber_ % 5 == 0 && stageNumber_ <= 50) {
        engine::ValueVector clearedStages = data.getStageData();
        int clearedBefore = 0;
        for (int stage = stageNumber_ - 4; stage < stageNumber_; ++stage)
            if (std::any_of(clearedStages.begin(), clearedStages.end(),
                            [stage](const engine::Value& v) { return v.asInt() == stage; }))
                ++clearedBefore;
        nextAllowed = clearedBefore >= 3;
    }
    if (stageNumber_ == 30)
        nextAllowed = nextAllowed && NativeCodeLauncher::getUrlSchemeEnabled(Settings::instance().siblingPackage) != 0;
    nextAllowed = nextAllowed && !trial_ && stageNumber_ < data.getIntData("maxStage", 50);

    ++attemptsFinished_;
    Json::Value event;
    event["event"] = "gameover";
    event["stage"] = stageNumber_;
    event["cleared"] = cleared;
    event["next"] = nextAllowed;
    trace::emit(event);

    resultLayer_->finishedGame(cleared, nextAllowed, stageNumber_);
    scheduleOnce("showResult", [this](float dt) { showResult(dt); }, 0.5f);
    if (cleared && stageNumber_ != 0 && !trial_) data.setStageData(stageNumber_);
}
