#pragma once
// Plays one drop on one stage document with the game's own rules and says how
// the attempt ended. A referee is used by one thread at a time; the proof
// queue keeps one per worker.

#include <cstdint>
#include <functional>
#include <memory>
#include <string>

#include "store/Records.h"

namespace stageserver {

/// The longest an attempt is played: after this the drop has not cleared.
inline constexpr double kAttemptSeconds = 30;

struct Verdict {
    bool cleared = false;
    int64_t frames = 0;  ///< frames from the size choice to the frame that ended the attempt
    /// Why it did not clear, in a player's words ("lost over the top", …).
    std::string reason;
};

class ProofReferee {
public:
    virtual ~ProofReferee() = default;
    /// Plays `drop` on the canonical `document` until the attempt ends or
    /// kAttemptSeconds have passed.
    virtual Verdict play(const std::string& document, const ProofDrop& drop) = 0;
};

/// Makes a referee on the calling thread.
using RefereeFactory = std::function<std::unique_ptr<ProofReferee>()>;

}  // namespace stageserver
