#pragma once
// A stage as a game is given it: a built-in stage by its number, a level
// file's text, or a stage document's text.

#include <string>

struct StageSource {
    enum class Kind { Builtin, LevelText, Document } kind = Kind::Builtin;
    /// Builtin: the stage number (1–50), played as the stage grid opens it.
    /// LevelText: 3 or 4 plays the text as that stage of the tutorial, any
    /// other value as stage 5, the first on the plain game layer (in place of
    /// the stage's packed level file; see levelTextStage).
    int stage = 0;
    /// LevelText or Document: the file's text. A document plays as additional
    /// stage 1.
    std::string text;
    bool operator==(const StageSource&) const = default;
};

/// The built-in stage a level file named `path` is played as: 3 for
/// "lvl3.csv" and 4 for "lvl4.csv", the tutorial's stages read from level
/// files, which take a drop before any ball has risen into view; 5 (the first
/// stage of the plain game layer) for any other name.
int levelTextStage(const std::string& path);
