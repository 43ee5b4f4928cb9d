#pragma once
// The editor's proof in a page, which has no worker threads: the grid is
// played in a Web Worker running the proof program (pomu-prove.js beside the
// page, ProveWorker.cpp), which reports its progress and at the end every
// drop's result; the page ranks them as the desktop's Prover does. A cancel
// ends the worker at once.

#include <memory>
#include <string>

#include "solving/ProofRun.h"

/// Starts a run of `grid` on `stage` in a new Web Worker.
std::unique_ptr<ProofRun> startPageProofRun(const StageSource& stage, const DropGridShape& grid, int keep);
