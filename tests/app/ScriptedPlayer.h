#pragma once
// A player that plays the real game in this process, looking at the screen
// (the live scene) to decide where to tap, and writes down every input with
// its frame. What it writes is a replay: fed to pomu-plus --headless, the
// program must play the same game to the same end.

#include <json/value.h>

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "ReplayScript.h"

/// How the scripted game went.
struct PlayedGame {
    std::vector<ReplayEvent> input;  ///< every input, in the replay format
    uint64_t frames = 0;             ///< frames the game ran
    std::vector<Json::Value> trace;  ///< the game's own trace events, each with its "frame"
    std::vector<int> cleared;        ///< "dataStage" at the end
    std::string error;               ///< "" when the script ran to its end
};

/// The starting point both runs share.
struct PlaySetup {
    double clock = 1'700'000'000;  ///< the wall clock at start (pomu-plus --clock)
    int firstStage = 0;            ///< 0: start at the title; else pomu-plus --stage N
    std::string serverBase;        ///< "" for the bundled stages (pomu-plus --server)
};

/// From the title: taps the title and tile 1, clears the tutorial stages 1 to 4
/// (trying drops until one clears, retrying after a loss), follows next to
/// stage 5 and chooses a ball size there.
PlayedGame playTutorialToStageFive(const PlaySetup& setup);

/// From `setup.firstStage` (an additional stage): waits for its download,
/// then clears it the same way.
PlayedGame playAdditionalStage(const PlaySetup& setup);
