/*
 * Plays one attempt on the headless game screen by opening the requested stage, choosing a size
 * and then feeding touches and frames until the attempt counts as finished or the time limit is
 * reached. Input goes in before each step, so a press or lift belongs to the frame that follows
 * it. The outcome holds a result, or an error when the stage or size cannot be played.
 */
#include "screens/game/StageSimulation.h"

#include <cmath>

#include "play/Progress.h"

namespace {

constexpr double kFrameRate = 60;

std::shared_ptr<GameLayer> openSource(HeadlessGame& game, const StageSource& source) {
    const int number = playedStageNumber(source);
    switch (source.kind) {
        case StageSource::Kind::Builtin:
            game.removeLevelText(source.stage);  // the packed file, not a stand-in of an earlier run
            return game.openStage(source.stage);
        case StageSource::Kind::LevelText:
            game.setLevelText(number, source.text);
            return game.openStage(number);
        // openDocument counts from the first stage after the built-in ones, so stage 53 is passed
        // as 3.
        case StageSource::Kind::Document: return game.openDocument(number - progress::kBuiltinStages, source.text);
    }
    return nullptr;
}

}  // namespace

SimulationOutcome simulateAttempt(HeadlessGame& game, const SimulationRequest& request) {
    SimulationOutcome outcome;
    std::shared_ptr<GameLayer> layer = openSource(game, request.source);
    if (!layer || !game.chooseSize(request.sizeTag)) {
        outcome.error = "the size " + std::to_string(request.sizeTag) + " cannot be chosen";
        return outcome;
    }
    // The end of the attempt is seen as a rise of this counter.
    const int finishedBefore = layer->attemptsFinished();
    const uint64_t liftFrame = liftFrameOf(request.at);
    // A limit of 2.5 s gives 150 frames; a negative one gives 0 and the loop does not run.
    const uint64_t limitFrames = std::max<int64_t>(0, std::llround(request.limit * kFrameRate));
    bool pressed = false;
    uint64_t frame = 0;
    for (; frame < limitFrames; ++frame) {
        if (layer->ballInHand()) {
            if (pressed) {
                game.lift(request.x);
                pressed = false;  // taken or not, a refused lift presses again next frame
            } else if (frame + 1 >= liftFrame && layer->acceptsTouches()) {
                game.press(request.x);
                pressed = true;
            }
        }
        game.step();
        if (game.layer() != layer) {
            outcome.error = "the game left its screen (the stage could not be played)";
            return outcome;
        }
        if (layer->attemptsFinished() > finishedBefore) {
            outcome.result = layer->isCleared() ? SimulationOutcome::Result::Cleared : SimulationOutcome::Result::Lost;
            outcome.reason = layer->isCleared() ? AttemptEnd::None : layer->lastEnd();
            outcome.frames = frame + 1;
            outcome.seconds = double(outcome.frames) / kFrameRate;
            return outcome;
        }
    }
    // The limit was reached with the attempt still open, so result and reason keep their initial
    // values.
    outcome.frames = frame;
    outcome.seconds = double(frame) / kFrameRate;
    return outcome;
}

