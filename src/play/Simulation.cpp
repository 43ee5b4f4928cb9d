/*
 * Plays one requested drop and prints how it ended. simulate() turns the request's source into a
 * stage, hands it to playDrop() and copies the result into a SimulationOutcome, which
 * outcomeJson() formats.
 */
#include "play/Simulation.h"

#include <cstdio>

namespace {

// The names carry their own quotes so that null can stand in the JSON without any.
const char* reasonName(AttemptEnd end) {
    switch (end) {
        case AttemptEnd::Top: return "\"top\"";
        case AttemptEnd::Countdown: return "\"countdown\"";
        case AttemptEnd::Missed: return "\"missed\"";
        default: return "null";
    }
}

}  // namespace

SimulationOutcome simulate(const SimulationRequest& request, const std::string& resourceDir) {
    SimulationOutcome outcome;
    AttemptStage stage;
    // On failure only the error is set; the rest keeps its defaults.
    if (!attemptStageOf(request.source, resourceDir, stage, outcome.error)) return outcome;
    const PlayedDrop played = playDrop(stage, {request.sizeTag, request.x, request.at}, request.limit);
    outcome.result = played.result();
    // A cleared attempt has no reason, which prints as null.
    outcome.reason = played.cleared() ? AttemptEnd::None : played.end;
    outcome.frames = played.frames;
    outcome.seconds = double(played.frames) / Attempt::kFramesPerSecond;
    return outcome;
}

std::string outcomeJson(const SimulationOutcome& outcome) {
    const char* result = outcome.result == SimulationOutcome::Result::Cleared ? "cleared"
                         : outcome.result == SimulationOutcome::Result::Lost  ? "lost"
                                                                              : "undecided";
    char seconds[32];
    std::snprintf(seconds, sizeof seconds, "%.4f", outcome.seconds);
    // "2.5000" becomes "2.5" and "10.0000" becomes "10": the zeros stop at the point, so those of
    // the whole part stay.
    std::string s = seconds;
    while (s.back() == '0') s.pop_back();
    if (s.back() == '.') s.pop_back();
    return std::string("{\"result\":\"") + result + "\",\"reason\":" + reasonName(outcome.reason) +
           ",\"frames\":" + std::to_string(outcome.frames) + ",\"seconds\":" + s + "}";
}
