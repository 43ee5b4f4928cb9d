#pragma once
// A run of a solve grid that the caller watches frame by frame: its progress,
// a cancel, and the report at the end. Prover plays one on worker threads.
// Where the program has no worker threads (a page), the program may install
// runs that play elsewhere (the page's Web Worker): elsewhereProofRuns.

#include <functional>
#include <memory>
#include <string>

#include "solving/DropGrid.h"
#include "stagedoc/StageSource.h"

class ProofRun {
public:
    virtual ~ProofRun() = default;
    /// The share of the drops played so far, from 0 to 1.
    virtual double progress() const = 0;
    /// Stops the run; no report is made, then or later.
    virtual void cancel() = 0;
    /// The report once every drop is played (or the stage could not be
    /// played: a report with its error); nullptr before and after cancel.
    virtual const GridReport* report() = 0;
};

/// Starts a run of `grid` on the stage `stage` (a level text or a stage
/// document), keeping the best `keep` clearing drops.
using ProofRunFactory =
    std::function<std::unique_ptr<ProofRun>(const StageSource& stage, const DropGridShape& grid, int keep)>;

/// Installs the runs that play away from the program's threads (nullptr: none).
void setElsewhereProofRuns(ProofRunFactory runs);
/// The runs installed, or an empty function.
const ProofRunFactory& elsewhereProofRuns();
