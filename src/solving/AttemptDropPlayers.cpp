/*
 * Prepares a stage once and returns a factory whose players all share it read-only; a preparation
 * error is kept and comes back from each play as Undecided with 0 frames.
 */
#include "solving/AttemptDropPlayers.h"

#include <memory>

namespace {

class AttemptDropPlayer : public DropPlayer {
public:
    AttemptDropPlayer(std::shared_ptr<const AttemptStage> stage, std::string error)
        : stage_(std::move(stage)), error_(std::move(error)) {}

    DropOutcome play(const Drop& drop, double limit) override {
        if (!error_.empty()) return {DropResult::Undecided, 0, error_};
        const PlayedDrop played = playDrop(*stage_, drop, limit);
        return {played.result(), played.frames, ""};
    }

private:
    std::shared_ptr<const AttemptStage> stage_;
    std::string error_;
};

}  // namespace

DropPlayerFactory attemptDropPlayers(const StageSource& source, const std::string& resourceDir) {
    auto stage = std::make_shared<AttemptStage>();
    std::string error;
    attemptStageOf(source, resourceDir, *stage, error);
    // The lambda owns the stage together with the players it makes, so the stage lives as long as
    // any of them.
    return [stage = std::shared_ptr<const AttemptStage>(stage), error]() -> std::unique_ptr<DropPlayer> {
        return std::make_unique<AttemptDropPlayer>(stage, error);
    };
}
