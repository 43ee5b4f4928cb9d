#pragma once
// The attempt's stage a played stage's source (stagedoc/StageSource.h) gives:
// a built-in stage by its number (its packed level file), a level file's text
// or a stage document's text.

#include <string>

#include "play/Attempt.h"
#include "stagedoc/StageSource.h"

/// The stage number `source` is played as: a built-in stage its number; a
/// level text 3 or 4 (the tutorial's) when its stage says so, else 5 (the
/// first stage without the tutorial's rules); a document 51.
int playedStageNumber(const StageSource& source);

/// The stage of `source`, built-in level files read from `resourceDir`'s
/// "data/lvl%d.csv" (a missing one has no balls). False with `error` for a
/// document that cannot be played.
bool attemptStageOf(const StageSource& source, const std::string& resourceDir, AttemptStage& stage,
                    std::string& error);
