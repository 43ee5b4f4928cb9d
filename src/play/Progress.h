#pragma once
// What opens what, as pure rules over the numbers of the cleared stages: the
// tutorial, the built-in stages and their rows, the gate that the sibling
// game holds, whether a result offers a next stage, and the numbers of the
// additional stages. The stage grid, the game screen and the stage tool ask
// here; none of it reads or writes save data.

#include <functional>
#include <vector>

#include "engine/base/Value.h"

namespace progress {

/// Stages 1 to 4 are the tutorial.
inline constexpr int kTutorialStages = 4;
/// Stages 1 to 50 are built in; additional stage n is stage 50 + n.
inline constexpr int kBuiltinStages = 50;
/// Stages open five to a row.
inline constexpr int kStagesPerRow = 5;
/// Beyond stage 30 (rows 6 to 9, and the additional stages) the sibling game is needed.
inline constexpr int kSiblingGate = 30;

/// True for the tutorial's stages.
inline bool isTutorial(int stage) { return stage >= 1 && stage <= kTutorialStages; }
/// True for a built-in stage.
inline bool isBuiltin(int stage) { return stage >= 1 && stage <= kBuiltinStages; }
/// The stage number of additional stage `n`, and the n of an additional stage's number.
inline int additionalStage(int n) { return kBuiltinStages + n; }
inline int additionalNumber(int stage) { return stage - kBuiltinStages; }

/// The number of open rows of the built-in grid (at least 1): the row after
/// the one that holds the highest cleared stage, and one more once 4 or 5 of
/// that row are cleared.
int openRows(const std::vector<int>& cleared);
/// True when the grid of additional stages is wanted: 50 or more cleared
/// stages, or at least 4 of them numbered 46 or higher.
bool wantsAdditional(const std::vector<int>& cleared);
/// Whether clearing (or losing) `stage` offers the next one: the last stage of
/// a built-in row needs 3 of the row's 4 others cleared, stage 30 needs the
/// sibling game, and there is no next stage after `lastStage`.
/// `siblingInstalled` is asked only when the answer decides (it calls the host).
bool offersNext(int stage, const std::vector<int>& cleared, const std::function<bool()>& siblingInstalled,
                int lastStage);
/// The stage numbers of the save data's cleared-stage list.
std::vector<int> stageNumbers(const engine::ValueVector& cleared);

}  // namespace progress
