#include "screens/game/StageSimulation.h"

#include <cmath>
#include <cstdio>

namespace {

constexpr double kFrameRate = 60;

std::shared_ptr<GameLayer> openSource(HeadlessGame& game, const StageSource& source) {
    constexpr int kLevelTextStage = 5;
    switch (source.kind) {
        case StageSource::Kind::Builtin:
            game.removeLevelText(source.stage);  // the packed file, not a stand-in of an earlier run
            return game.openStage(source.stage);
        case StageSource::Kind::LevelText:
            game.setLevelText(kLevelTextStage, source.text);
            return game.openStage(kLevelTextStage);
        case StageSource::Kind::Document: return game.openDocument(1, source.text);
    }
    return nullptr;
}

const char* reasonName(AttemptEnd end) {
    switch (end) {
        case AttemptEnd::Top: return "\"top\"";
        case AttemptEnd::Countdown: return "\"countdown\"";
        case AttemptEnd::Missed: return "\"missed\"";
        default: return "null";
    }
}

}  // namespace

SimulationOutcome simulateAttempt(HeadlessGame& game, const SimulationRequest& request) {
    SimulationOutcome outcome;
    std::shared_ptr<GameLayer> layer = openSource(game, request.source);
    if (!layer || !game.chooseSize(request.sizeTag)) {
        outcome.error = "the size " + std::to_string(request.sizeTag) + " cannot be chosen";
        return outcome;
    }
    const int finishedBefore = layer->attemptsFinished();
    const uint64_t liftFrame = liftFrameOf(request.at);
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
    outcome.frames = frame;
    outcome.seconds = double(frame) / kFrameRate;
    return outcome;
}

std::string outcomeJson(const SimulationOutcome& outcome) {
    const char* result = outcome.result == SimulationOutcome::Result::Cleared ? "cleared"
                         : outcome.result == SimulationOutcome::Result::Lost  ? "lost"
                                                                              : "undecided";
    char seconds[32];
    std::snprintf(seconds, sizeof seconds, "%.4f", outcome.seconds);
    std::string s = seconds;
    while (s.back() == '0') s.pop_back();
    if (s.back() == '.') s.pop_back();
    return std::string("{\"result\":\"") + result + "\",\"reason\":" + reasonName(outcome.reason) +
           ",\"frames\":" + std::to_string(outcome.frames) + ",\"seconds\":" + s + "}";
}
