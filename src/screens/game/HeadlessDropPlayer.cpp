/*
 * Makes drop players, each holding its own headless game and one request that it reuses for every
 * drop. The source is set once at construction; each play overwrites size, x, lift time and limit,
 * runs a whole attempt through simulateAttempt and passes on its result, frame count and error.
 */
#include "screens/game/HeadlessDropPlayer.h"

#include "services/QuietHost.h"

namespace {

class HeadlessDropPlayer : public DropPlayer {
public:
    HeadlessDropPlayer(const StageSource& source, const std::string& resourceDir) : game_(options(resourceDir)) {
        request_.source = source;
    }

    DropOutcome play(const Drop& drop, double limit) override {
        request_.aim(drop);
        request_.limit = limit;
        SimulationOutcome outcome = simulateAttempt(game_, request_);
        return {outcome.result, outcome.frames, outcome.error};
    }

private:
    static HeadlessGameOptions options(const std::string& resourceDir) {
        QuietHost::installOnThisThread();  // before the game's first attempt reaches the host
        HeadlessGameOptions options;
        options.resourceDir = resourceDir;
        return options;
    }

    HeadlessGame game_;  // the engine is per thread: one game per worker
    SimulationRequest request_;
};

}  // namespace

DropPlayerFactory headlessDropPlayers(StageSource source, std::string resourceDir) {
    // The lambda owns its copies of source and folder, so it can be called again after the
    // arguments are gone.
    return [source = std::move(source), resourceDir = std::move(resourceDir)]() -> std::unique_ptr<DropPlayer> {
        return std::make_unique<HeadlessDropPlayer>(source, resourceDir);
    };
}
