/*
 * Judges a drop by running the uploaded document through simulate(), with no game to set up or
 * keep. Each play() builds its request from nothing, so one proof can't affect the next through
 * the referee.
 */
#include "proof/ModelReferee.h"

#include "play/Simulation.h"

namespace stageserver {
namespace {

const char* reasonText(const SimulationOutcome& outcome) {
    // The checks and their wording match those in GameReferee.cpp; change both together to keep
    // the answers alike.
    if (!outcome.error.empty()) return "the stage could not be played";
    if (outcome.result == DropResult::Undecided) return "the attempt did not end within 30 seconds";
    switch (outcome.reason) {
        case AttemptEnd::Top: return "a ball rose over the top";
        case AttemptEnd::Countdown: return "the balls stalled and the countdown ran out";
        case AttemptEnd::Missed: return "the dropped ball missed";
        default: return "the attempt was lost";
    }
}

class ModelReferee : public ProofReferee {
public:
    Verdict play(const std::string& document, const ProofDrop& drop) override {
        SimulationRequest request;
        request.source.kind = StageSource::Kind::Document;
        request.source.text = document;
        request.aim(Drop{drop.sizeTag, float(drop.x), drop.at});
        request.limit = kAttemptSeconds;
        // A document reads no packed resource: only built-in stages would.
        const SimulationOutcome outcome = simulate(request, "");
        Verdict verdict;
        // An outcome with an error is never a clear, whatever its result says. The reason stays
        // empty for a cleared drop.
        verdict.cleared = outcome.error.empty() && outcome.result == DropResult::Cleared;
        verdict.frames = int64_t(outcome.frames);
        if (!verdict.cleared) verdict.reason = reasonText(outcome);
        return verdict;
    }
};

}  // namespace

RefereeFactory modelReferees() {
    return [] { return std::make_unique<ModelReferee>(); };
}

}  // namespace stageserver
