#pragma once
// A soak run: thousands of attempts played one after another on one
// HeadlessGame (simulateAttempt: the real game screen), cycling through
// stages and drops of the solve grid so that clears, losses and stalls all
// happen. After every attempt its scene is torn down and the live nodes are
// counted: a node still alive then is kept by something that outlived the
// scene. Resident memory is read at attempt 100, every kSoakMemoryEvery-th
// attempt and after the last.

#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "solving/DropGrid.h"
#include "screens/game/StageSimulation.h"

/// A stage the soak plays, with the name its messages use.
struct SoakStage {
    std::string name;
    StageSource source;
};

struct SoakPlan {
    /// Played in turn: attempt k on stage k mod the number of stages.
    std::vector<SoakStage> stages;
    int attempts = 10000;
    /// The drops: attempt k plays grid drop k × kSoakStride mod the grid's size
    /// (a stride prime to it, so consecutive attempts land far apart). Its
    /// limit ends undecided attempts; its jobs are unused (one thread).
    DropGridShape grid;
    /// The packed resources folder the game reads.
    std::string resourceDir;
};

/// The step between the grid drops of consecutive attempts.
constexpr size_t kSoakStride = 7919;

/// How many attempts apart resident memory is read (besides attempt 100 and the last).
constexpr int kSoakMemoryEvery = 1000;

/// One finished attempt, as the run saw it.
struct SoakAttempt {
    int number = 0;  ///< from 1
    size_t stage = 0;  ///< index into SoakPlan::stages
    SimulationRequest request;
    SimulationOutcome outcome;
    long long liveNodes = 0;  ///< after the attempt, its scene gone
    /// Resident memory after attempt 100, every kSoakMemoryEvery-th and the
    /// last (-1 after the others).
    long residentKiB = -1;
};

struct SoakReport {
    int attempts = 0;  ///< attempts played
    int cleared = 0, undecided = 0;
    int lostTop = 0, lostCountdown = 0, lostMissed = 0;
    /// Live nodes after the first attempt; every later attempt should leave as many.
    long long baselineNodes = 0;
    long long mostNodes = 0, lastNodes = 0;
    int attemptsAboveBaseline = 0;
    std::optional<SoakAttempt> firstAboveBaseline;
    /// Resident memory after attempt 100 (-1 for shorter runs) and after the last.
    long residentAt100 = -1, residentAtEnd = -1;
    double seconds = 0;
    /// Set when an attempt could not be played; the run stops there.
    std::string error;

    int lost() const { return lostTop + lostCountdown + lostMissed; }
};

/// Plays the plan. `observe`, when set, sees every attempt right after it was counted.
SoakReport playSoak(const SoakPlan& plan, const std::function<void(const SoakAttempt&)>& observe = {});

/// What is wrong with a finished run: attempts that left more live nodes than
/// the baseline, resident memory grown by more than `toleranceKiB` from
/// attempt 100 to the end. Empty for a sound run.
std::vector<std::string> soakProblems(const SoakPlan& plan, const SoakReport& report, long toleranceKiB);

/// The attempt's drop in words: "stage 7 --size 1 --x 40 --at 2.3".
std::string soakDropText(const SoakPlan& plan, const SoakAttempt& attempt);

/// This process's resident memory (VmRSS of /proc/self/status) in KiB, after
/// the allocator has returned its free pages; -1 when unknown.
long residentKiB();
