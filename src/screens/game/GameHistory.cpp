// The play history's side of the game screen: each attempt that ends with a
// result is kept with its stage, the hash of the stage's text and its drop,
// so the HISTORY page can play it again.

#include "engine/base/Clock.h"
#include "play/Progress.h"
#include "screens/game/GameLayer.h"
#include "services/PlayHistory.h"
#include "services/ReplayStages.h"
#include "text/ReplayLink.h"
#include "text/TextHash.h"

void GameLayer::recordInHistory() {
    HistoryEntry entry;
    if (playerStage_) {
        entry.playerStage = playerStage_->id;
    } else if (stageNumber_ >= 1) {
        entry.stage = stageNumber_;
    } else {
        return;  // no stage that could be opened again
    }
    const bool builtin = !playerStage_ && progress::isBuiltin(stageNumber_);
    entry.stageHash = textHash(builtin ? ReplayStages::builtinText(stageNumber_) : stageDocument_);
    entry.sizeTag = lastDrop_.sizeTag;
    if (hasDropped_) {
        entry.x = lastDrop_.x;
        entry.at = lastDrop_.at;
    }
    entry.end = lastEnd_;
    entry.endFrame = attempt_ ? attempt_->endFrame() : 0;
    if (attempt_) {
        for (AttemptPause pause : attempt_->pauses()) {
            if (pause.to == 0) pause.to = entry.endFrame;  // ended while paused
            entry.pauses.push_back(pause);
        }
    }
    entry.when = engine::currentClock().wallSecondsWhole();
    PlayHistory::record(entry);
}
