/*
 * Judges a drop by playing the uploaded document in a headless game that the referee keeps from
 * one proof to the next. play() turns the document and the drop into a request, and the outcome
 * into a verdict. Building a referee installs the quiet host on the calling thread, so it should
 * be built on the thread that plays.
 */
#include "proof/GameReferee.h"

#include <cstdlib>

#include "screens/game/StageSimulation.h"
#include "services/InstalledResources.h"
#include "services/QuietHost.h"

namespace stageserver {
namespace {

const char* reasonText(const SimulationOutcome& outcome) {
    // An error is checked first, then an attempt without an end; only a decided attempt is
    // explained by its reason. The 30 seconds are plain text and don't follow kAttemptSeconds.
    if (!outcome.error.empty()) return "the stage could not be played";
    if (outcome.result == DropResult::Undecided) return "the attempt did not end within 30 seconds";
    switch (outcome.reason) {
        case AttemptEnd::Top: return "a ball rose over the top";
        case AttemptEnd::Countdown: return "the balls stalled and the countdown ran out";
        case AttemptEnd::Missed: return "the dropped ball missed";
        default: return "the attempt was lost";
    }
}

class GameReferee : public ProofReferee {
public:
    // options() is evaluated before game_ is constructed, so the quiet host is in place when the
    // game starts up.
    explicit GameReferee(const std::string& resourceDir) : game_(options(resourceDir)) {}

    Verdict play(const std::string& document, const ProofDrop& drop) override {
        SimulationRequest request;
        request.source.kind = StageSource::Kind::Document;
        request.source.text = document;
        request.aim(Drop{drop.sizeTag, float(drop.x), drop.at});
        request.limit = kAttemptSeconds;
        const SimulationOutcome outcome = simulateAttempt(game_, request);
        Verdict verdict;
        verdict.cleared = outcome.error.empty() && outcome.result == DropResult::Cleared;
        verdict.frames = int64_t(outcome.frames);
        if (!verdict.cleared) verdict.reason = reasonText(outcome);
        return verdict;
    }

private:
    static HeadlessGameOptions options(const std::string& resourceDir) {
        // A host that keeps nothing: the default one records an analytics event
        // for every attempt, for as long as the server runs.
        QuietHost::installOnThisThread();
        HeadlessGameOptions o;
        o.resourceDir = resourceDir;
        return o;
    }
    HeadlessGame game_;
};

}  // namespace

RefereeFactory gameReferees(std::string resourceDir) {
    return [dir = std::move(resourceDir)] { return std::make_unique<GameReferee>(dir); };
}

std::string defaultResourceDir() {
    const char* dir = std::getenv("POMU_RESOURCE_DIR");
    // A variable that is set but empty counts as unset. The last fallback is the macro of the same
    // name, fixed when the program is built.
    if (dir && *dir) return dir;
    if (std::string installed = resourcesBesideProgram(); !installed.empty()) return installed;
    return POMU_RESOURCE_DIR;
}

}  // namespace stageserver
