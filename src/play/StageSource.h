#pragma once
// Where a played stage comes from, and the attempt's stage it gives: a
// built-in stage by its number (its packed level file), a level file's text
// or a stage document's text.

#include <string>

#include "play/Attempt.h"

struct StageSource {
    enum class Kind { Builtin, LevelText, Document } kind = Kind::Builtin;
    /// Builtin: the stage number (1–50), played as the stage grid opens it.
    int stage = 0;
    /// LevelText or Document: the file's text. A level text plays as built-in
    /// stage 5 (the first stage without the tutorial's rules), a document as
    /// additional stage 1.
    std::string text;
};

/// The stage number `source` is played as: its number, 5 or 51.
int playedStageNumber(const StageSource& source);

/// The stage of `source`, built-in level files read from `resourceDir`'s
/// "data/lvl%d.csv" (a missing one has no balls). False with `error` for a
/// document that cannot be played.
bool attemptStageOf(const StageSource& source, const std::string& resourceDir, AttemptStage& stage,
                    std::string& error);
