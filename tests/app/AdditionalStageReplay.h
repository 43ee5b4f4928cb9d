#pragma once
// An additional stage played from a stage server twice: by the scripted
// player in this process, then by pomu-plus --headless fed the same input.
// The tests of real servers (nginx, pomu-server) compare the two.

#include <fstream>

#include "ProgramRun.h"
#include "ScriptedPlayer.h"

struct ReplayedStage {
    PlayedGame played;                ///< the game in this process
    programrun::RunResult run;        ///< the program's run
    std::vector<Json::Value> trace;   ///< the program's trace
};

/// Plays stage `stage` (50 + n) from `serverBase` in this process and, when that
/// cleared it, replays its input in pomu-plus; its files go to `dir`.
inline ReplayedStage replayAdditionalStage(int stage, const std::string& serverBase, const programrun::TempDir& dir) {
    ReplayedStage result;
    PlaySetup setup;
    setup.firstStage = stage;
    setup.serverBase = serverBase;
    result.played = playAdditionalStage(setup);
    if (!result.played.error.empty()) return result;
    std::ofstream(dir / "settings.json") << "{}\n";
    std::ofstream replay(dir / "replay.jsonl");
    for (const ReplayEvent& e : result.played.input) replay << replayLine(e) << "\n";
    replay.close();
    result.run = programrun::run(
        programrun::pomuPlus(),
        {"--headless", "--stage", std::to_string(stage), "--server", serverBase, "--frames",
         std::to_string(result.played.frames), "--clock", "1700000000", "--data-dir", dir / "data", "--settings",
         dir / "settings.json", "--language", "en", "--replay", dir / "replay.jsonl", "--trace", dir / "trace.jsonl"},
        dir);
    result.trace = programrun::readTrace(dir / "trace.jsonl");
    return result;
}
