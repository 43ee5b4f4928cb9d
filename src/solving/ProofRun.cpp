/*
 * Holds the program's single factory of runs, empty until set; setting again replaces it.
 */
#include "solving/ProofRun.h"

namespace {

ProofRunFactory& installed() {
    static ProofRunFactory runs;
    return runs;
}

}  // namespace

void setElsewhereProofRuns(ProofRunFactory runs) { installed() = std::move(runs); }

const ProofRunFactory& elsewhereProofRuns() { return installed(); }
