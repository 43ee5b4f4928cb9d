// A stage on trial: the stage editor's play-test. The choice costs nothing and
// nothing reaches the save data (GameInput.cpp, GameRules.cpp); leaving goes
// back through the trial's own way out (GameHud.cpp). A trial with a drop of
// its own chooses the size and presses and lifts the finger between frames,
// frame for frame as the stage tool's attempts do, so a drop that the tool
// found to clear clears here too.

#include "engine/event/Events.h"
#include "engine/scene/Director.h"
#include "layout/FieldLayout.h"
#include "play/PlayDrop.h"
#include "play/StageSource.h"
#include "screens/game/GameLayer.h"
#include "services/SoundManager.h"

namespace {

/// The touch id of the trial's own finger (the mouse is 0, real fingers count up from 1).
constexpr int kTrialFinger = 90;

}  // namespace

void GameLayer::initWithTrial(const StageSource& stage, GameTrial trial) {
    SoundManager::getInstance()->playBgm("sound/game_bgm.mp3");
    trial_ = std::move(trial);
    // Played as the stage tool plays `stage` (playedStageNumber).
    stageNumber_ = playedStageNumber(stage);
    if (stage.kind != StageSource::Kind::Document) {
        // A level text in place of the stage's own level file; a built-in stage reads its own.
        if (stage.kind == StageSource::Kind::LevelText) trial_->levelText = stage.text;
        stageDocument_.clear();
        initCommon();
        if (trial_->drop) postTrialDrop(0, false);
        return;
    }
    startWithDocument(stage.text);
    // A document that cannot be played has gone back already (findStageCallbackError).
    if (trial_->drop && !stageDocument_.empty()) postTrialDrop(0, false);
}

void GameLayer::postTrialDrop(uint64_t frame, bool pressed) {
    std::weak_ptr<GameLayer> weak = std::static_pointer_cast<GameLayer>(self());
    engine::Director::instance().mainThreadQueue()->post([weak, frame, pressed] {
        if (auto layer = weak.lock()) layer->stepTrialDrop(frame, pressed);
    });
}

void GameLayer::stepTrialDrop(uint64_t frame, bool pressed) {
    const TrialDrop& drop = *trial_->drop;
    if (!isRunning()) {
        if (state_ == kStateSetUp) postTrialDrop(frame, pressed);  // the screen enters at the end of this frame
        return;
    }
    if (state_ == kStateSetUp) {
        engine::MenuItem* button = sizeButton(drop.sizeTag);
        if (!button || !button->isEnabled()) return;
        button->activate();
    }
    if (state_ != kStateRunning) return;  // the attempt is over
    const uint64_t now = attempt_->frame();
    for (const AttemptPause& pause : trial_->pauses) {
        if (pause.from == now) attempt_->pause();
        if (pause.to == now) attempt_->resume();
    }
    if (!ballInHand()) {  // dropped: on while a pause is to come
        if (!trial_->pauses.empty() && trial_->pauses.back().to > now) postTrialDrop(frame + 1, false);
        return;
    }
    const engine::Vec2 point(windowX(drop.x), field::window().height / 2);
    engine::EventDispatcher& touches = engine::Director::instance().eventDispatcher();
    if (pressed) {
        touches.dispatchTouch(engine::TouchPhase::Ended, kTrialFinger, point);
        pressed = false;  // taken or not, a refused lift presses again next frame
    } else if (frame + 1 >= liftFrameOf(drop.at) && acceptsTouches()) {
        touches.dispatchTouch(engine::TouchPhase::Began, kTrialFinger, point);
        pressed = true;
    }
    postTrialDrop(frame + 1, pressed);
}
