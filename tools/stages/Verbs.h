#pragma once
// The verbs of pomu-stages. Each takes the arguments after its name and
// returns the exit status.

#include <optional>
#include <string>
#include <vector>

#include "play/Simulation.h"
#include "solving/DropGrid.h"  // kFieldWidth

/// check FILE...: prints every problem as FILE:LINE: message; 1 when any file has one.
int runCheck(const std::vector<std::string>& args);
/// canon FILE: prints the canonical stage document of a level file or document.
int runCanon(const std::vector<std::string>& args);
/// convert FILE: a level file to its canonical document, a document to level-file lines.
int runConvert(const std::vector<std::string>& args);
/// sim STAGE --size TAG --x X --at T [--limit L]: plays one attempt headless and
/// prints its outcome as one JSON line; 0 whatever the result, 2 for bad input.
int runSim(const std::vector<std::string>& args);
/// The longest attempt sim plays, and the latest lift: a day.
constexpr double kLongestAttempt = 24 * 3600;
/// What sim's arguments ask for: the stage argument as given, and the drop.
struct SimArguments {
    std::string stage;
    SimulationRequest request;
};
/// Reads sim's arguments without touching a file; "" or what is wrong. Every
/// number is checked against its range (--x 0 to 640, --at 0 to a day, --limit
/// above 0 up to a day, --size 0, 1 or 2).
std::string parseSimArguments(const std::vector<std::string>& args, SimArguments& out);

/// publish DIR OUT [--unclearable] [grid options]: the stage documents and level files of DIR
/// (by file name) as the game server's files OUT/plus/count.json and OUT/plusadditions/N.json;
/// 1 when any file has a problem, no drop of the grid clears a stage (unless --unclearable), or
/// there is no stage; 2 for bad arguments.
int runPublish(const std::vector<std::string>& args);

/// The packed resources folder: $POMU_RESOURCE_DIR, else the one beside the
/// installed tool, else the one the tool was built with.
std::string resourceDir();
/// solve STAGE... | --all [--jobs N] …: plays the grid of drops on each stage and prints the
/// clear rate and the best clearing drops; 1 when a stage has no clearing drop, 2 for bad input.
int runSolve(const std::vector<std::string>& args);
/// render STAGE --at T -o FILE.png [--size S] [--x X --drop-at T2] [--strip N]: the stage
/// at T seconds after the size choice through the game's renderer; 2 for bad input.
int runRender(const std::vector<std::string>& args);
/// soak [--attempts N] [--limit SECONDS] [--rss-tolerance KIB]: N attempts in one process;
/// 1 when nodes outlive their scenes or resident memory grows past attempt 100, 2 for bad input.
int runSoak(const std::vector<std::string>& args);

// ---- shared by the verbs (Sim.cpp) -----------------------------------------
/// Applies one of solve's grid options (--jobs, --limit, --x-step, --at-step)
/// with its value to `grid`: "" when applied, what the value must be when it is
/// out of range; nullopt when `arg` is none of them.
std::optional<std::string> applyGridOption(const std::string& arg, double value, DropGridShape& grid);
/// A whole decimal number or a finite decimal, all of the text; nullopt otherwise.
std::optional<double> parseNumber(const std::string& text);
/// The stage argument: a built-in stage number (1–50, with its packed level file
/// for 3–50) or a .csv / .json file without problems. False with `error` otherwise
/// (a file's problems are printed on standard error).
bool readStage(const std::string& arg, StageSource& source, std::string& error);
