// solve: plays a grid of drops on each stage on the model of the game's rules and
// prints the clear rate and the most robust clearing drops.

#include <json/value.h>
#include <json/writer.h>


#include <chrono>
#include <cstdlib>
#include <cstdio>
#include <filesystem>
#include <sstream>
#include <thread>

#include "BundledStages.h"
#include "DropText.h"
#include "stagedoc/StageFile.h"
#include "Verbs.h"
#include "engine/io/FileUtils.h"
#include "engine/scene/Canvas.h"
#include "solving/AttemptDropPlayers.h"
#include "solving/ClearMap.h"
#include "solving/Prover.h"
#include "stagedoc/LevelFile.h"
#include "stagedoc/StageDocument.h"

namespace {

// The markers between which --markdown replaces the table in an existing file.
constexpr const char* kTableBegin = "<!-- solve table begin -->";
constexpr const char* kTableEnd = "<!-- solve table end -->";

// The two marker lines are spelled out again in this text, so a change to kTableBegin or kTableEnd
// has to be made here too.
constexpr const char* kSolveUsage =
    "usage: pomu-stages solve STAGE... | --all [--jobs N] [--limit SECONDS] [--x-step UNITS]\n"
    "                         [--at-step SECONDS] [--best K] [--markdown FILE] [--json FILE]\n"
    "                         [--map FILE.png]\n"
    "--all: the built-in stages 1 to 50, then the bundled additional stages.\n"
    "--markdown FILE: the table of stages (replaces the part of FILE between the\n"
    "  lines <!-- solve table begin --> and <!-- solve table end --> when FILE has them).\n"
    "--json FILE: every stage's clear rate and best drops (\"-\" for standard output).\n"
    "--map FILE.png: the clear map of the one stage given: a panel per ball size (0, 1, 2\n"
    "  from the left), drop x across, lift time down, 4 pixels per drop, clearing drops lit.\n";

// Used for bad arguments, unreadable stages, grid errors and failed writes alike, so each of them
// ends the run with status 2 and the usage text.
int fail(const std::string& message) {
    std::fprintf(stderr, "pomu-stages solve: %s\n%s", message.c_str(), kSolveUsage);
    return 2;
}

// One stage to solve, with what the table shows of it.
struct SolveTarget {
    std::string name;     ///< the stage as sim takes it: a number or a file
    int number = 0;       ///< the game's stage number (additional stages from 51)
    std::string document; ///< additional stages: the document's path inside the resources
    StageSource source;
    int balls = 0;
};

// The text of a file; "" when it is missing, not a regular file or larger than 4 MiB.
std::string readWhole(const std::string& path) {
    std::string text;
    engine::FileUtils::readFile(path, engine::FileUtils::kMaxReadBytes, text);
    return text;
}

// The number of stage balls: stage 1 has none, stage 2 the tutorial's one.
int ballCount(const StageSource& source) {
    switch (source.kind) {
        case StageSource::Kind::Builtin:
            if (source.stage <= 2) return source.stage - 1;
            // The source of a built-in stage carries only its number, so the packed level file is
            // read here for its balls. The other two kinds already hold their text.
            return int(readLevelText(readWhole(resourceDir() + "/data/lvl" + std::to_string(source.stage) + ".csv"))
                           .balls.size());
        case StageSource::Kind::LevelText: return int(readLevelText(source.text).balls.size());
        case StageSource::Kind::Document: return int(readStageDocument(source.text).balls.size());
    }
    return 0;
}

// The bundled additional stages as solve targets (stages 51 and on).
bool bundledAdditions(std::vector<SolveTarget>& targets, std::string& error) {
    std::vector<BundledStage> bundled;
    if (!readBundledStages(resourceDir(), bundled, error)) return false;
    // The reference is not const so that the document text can be moved into the target instead of
    // copied. The bundled list is not used afterwards.
    for (BundledStage& stage : bundled) {
        SolveTarget target;
        target.name = stage.path;
        // Additional stages follow the 50 built-in ones: n = 3 becomes stage 53, which stageLabel
        // turns back into "53 (additional 3)".
        target.number = 50 + stage.n;
        target.document = stage.relative;
        target.source.kind = StageSource::Kind::Document;
        target.source.text = std::move(stage.document);
        targets.push_back(std::move(target));
    }
    return true;
}

std::string stageLabel(const SolveTarget& target) {
    if (target.number > 50) return std::to_string(target.number) + " (additional " + std::to_string(target.number - 50) + ")";
    if (target.number > 0) return std::to_string(target.number);
    return target.name;
}

// Row i joins targets[i] with reports[i], so both lists must have the same length and order. A
// stage without a clearing drop gets "none" in the last column.
std::string markdownTable(const std::vector<SolveTarget>& targets, const std::vector<GridReport>& reports) {
    std::string table = "| Stage | Balls | Clear rate | One clearing drop |\n|---|---|---|---|\n";
    for (size_t i = 0; i < targets.size(); ++i) {
        const GridReport& r = reports[i];
        std::string drop = r.best.empty() ? "none" : "`" + simArguments(r.best.front()) + "`";
        table += "| " + stageLabel(targets[i]) + " | " + std::to_string(targets[i].balls) + " | " + clearRateText(r) +
                 " | " + drop + " |\n";
    }
    return table;
}

// Writes the table to `path`, in place of the part between the markers when the file has them.
bool writeMarkdown(const std::string& path, const std::string& table, std::string& error) {
    std::string text = table;
    if (std::filesystem::is_regular_file(path)) {
        std::string old = readWhole(path);
        size_t begin = old.find(kTableBegin), end = old.find(kTableEnd);
        // Both markers must be there, in this order. Otherwise text stays the bare table, which
        // then becomes the whole content of the file.
        if (begin != std::string::npos && end != std::string::npos && begin < end) {
            // begin moves past its marker and the tail starts at the end marker, so both markers
            // survive and the next run can replace the table again. The table ends in a line
            // break, which keeps the end marker on its own line.
            begin += std::string(kTableBegin).size();
            text = old.substr(0, begin) + "\n" + table + old.substr(end);
        }
    }
    if (engine::FileUtils::writeFileAtomic(path, text)) return true;
    error = "cannot write " + path;
    return false;
}

Json::Value reportJson(const SolveTarget& target, const GridReport& r) {
    Json::Value stage;
    // The keys tell the three sorts of stage apart: a built-in one has "stage", an additional one
    // "stage" and "document", and one given as a file only "file".
    if (target.number) stage["stage"] = target.number;
    if (!target.document.empty()) stage["document"] = target.document;
    if (!target.number) stage["file"] = target.name;
    stage["balls"] = target.balls;
    stage["cleared"] = r.cleared;
    stage["tried"] = r.tried;
    Json::Value best(Json::arrayValue);
    for (const GridDrop& d : r.best) {
        Json::Value drop;
        drop["size"] = d.sizeTag;
        drop["x"] = double(d.x);
        // The time goes through its short text and back, so the stored number is the one
        // shortNumber writes, without the digits that text leaves out.
        drop["at"] = Json::Value(std::stod(shortNumber(d.at)));
        drop["frames"] = Json::UInt64(d.frames);
        drop["neighbours"] = d.clearingNeighbours;
        best.append(drop);
    }
    stage["best"] = best;
    return stage;
}

bool writeJson(const std::string& path, const Json::Value& root, std::string& error) {
    Json::StreamWriterBuilder builder;
    builder["indentation"] = "  ";
    builder["precision"] = 10;  // lift times as written: 2.3, not 2.2999999999999998
    std::string text = Json::writeString(builder, root) + "\n";
    if (path == "-") {
        std::fputs(text.c_str(), stdout);
        return true;
    }
    if (engine::FileUtils::writeFileAtomic(path, text)) return true;
    error = "cannot write " + path;
    return false;
}

}  // namespace

// The result has three states, and "" means the option was applied. Each value is checked before
// it is stored, so a refused one leaves the grid as it was.
std::optional<std::string> applyGridOption(const std::string& arg, double v, DropGridShape& grid) {
    if (arg == "--jobs") {
        // The order of the tests matters: int(v) is reached only for values from 1 to 1024, which
        // fit an int. 2.5 passes the range but differs from int(2.5) = 2 and is refused.
        if (v < 1 || v > 1024 || v != int(v)) return "--jobs is a whole number from 1 to 1024";
        grid.jobs = int(v);
    } else if (arg == "--limit") {
        if (v <= 0 || v > 3600) return "--limit is a number of seconds above 0 (at most an hour)";
        grid.limit = v;
    } else if (arg == "--x-step") {
        if (v < 1 || v > 640) return "--x-step is from 1 to 640 field units";
        grid.xStep = v;
    } else if (arg == "--at-step") {
        // The smallest step is one frame, at the 60 frames a second that runSolve uses to turn
        // frames into seconds.
        if (v < 1.0 / 60 || v > 8) return "--at-step is from 1/60 to 8 seconds";
        grid.atStep = v;
    } else {
        return std::nullopt;
    }
    return "";
}

int runSolve(const std::vector<std::string>& args) {
    DropGridShape grid;
    int keep = 3;
    bool all = false;
    std::string markdownPath, jsonPath, mapPath;
    std::vector<std::string> stages;
    for (size_t i = 0; i < args.size(); ++i) {
        const std::string& arg = args[i];
        if (arg == "--all") {
            all = true;
            continue;
        }
        // rfind from position 0 only looks at the start of the text, so this is a prefix test.
        // What does not begin with "--" is a stage.
        if (arg.rfind("--", 0) != 0) {
            stages.push_back(arg);
            continue;
        }
        if (i + 1 >= args.size()) return fail(arg + " needs a value");
        const std::string& value = args[++i];
        if (arg == "--markdown") {
            markdownPath = value;
            continue;
        }
        if (arg == "--json") {
            jsonPath = value;
            continue;
        }
        if (arg == "--map") {
            mapPath = value;
            continue;
        }
        // The options that take a path have been dealt with above, because their values are not
        // numbers. Those still left take a number.
        std::optional<double> v = parseNumber(value);
        if (!v) return fail(arg + " needs a number, not \"" + value + "\"");
        // The condition holds when the option was one of the grid's, even if all went well; only a
        // non-empty text is a complaint. nullopt passes the option on to --best.
        if (std::optional<std::string> wrong = applyGridOption(arg, *v, grid)) {
            if (!wrong->empty()) return fail(*wrong);
        } else if (arg == "--best") {
            if (*v < 1 || *v > 100 || *v != int(*v)) return fail("--best is a whole number from 1 to 100");
            keep = int(*v);
        } else {
            return fail("unknown option " + arg);
        }
    }
    // True in both wrong cases: --all together with stages (true == true), and neither of them
    // (false == false). Past this line there is at least one stage to solve.
    if (all == !stages.empty()) return fail("give one or more stages, or --all");
    if (!mapPath.empty() && (all || stages.size() != 1)) return fail("--map draws the map of one stage: give one");

    std::vector<SolveTarget> targets;
    std::string error;
    if (all)
        for (int n = 1; n <= 50; ++n) stages.push_back(std::to_string(n));
    for (const std::string& name : stages) {
        SolveTarget target;
        target.name = name;
        if (!readStage(name, target.source, error)) return fail(error);
        if (target.source.kind == StageSource::Kind::Builtin) target.number = target.source.stage;
        targets.push_back(std::move(target));
    }
    // The additional stages are appended after the loop, which puts them behind 1 to 50 in the
    // output, the table and the JSON.
    if (all && !bundledAdditions(targets, error)) return fail(error);
    for (SolveTarget& t : targets) t.balls = ballCount(t.source);
    const auto start = std::chrono::steady_clock::now();
    std::vector<GridReport> reports;
    bool anyUnclearable = false;
    long long drops = 0;
    for (const SolveTarget& target : targets) {
        GridReport report = solveGrid(grid, attemptDropPlayers(target.source, resourceDir()), keep);
        // Ends the whole run, so no table, JSON or map is written from part of the stages.
        if (!report.error.empty()) return fail(target.name + ": " + report.error);
        std::printf("stage %s (%d %s): cleared %s\n", stageLabel(target).c_str(), target.balls,
                    target.balls == 1 ? "ball" : "balls", clearRateText(report).c_str());
        // sim takes built-in stages and files; a server reply is neither, so only its drop is shown.
        const std::string sim = target.document.empty() ? "pomu-stages sim " + target.name + " " : "";
        // The frame count is shown as seconds: 138 frames / 60 = 2.3 s.
        for (const GridDrop& d : report.best)
            std::printf("  %s%s   # %d of 8 neighbours clear, %s s\n", sim.c_str(), simArguments(d).c_str(),
                        d.clearingNeighbours, shortNumber(double(d.frames) / 60).c_str());
        if (report.best.empty()) std::printf("  no drop clears\n");
        // A stage can take long, and output to a pipe or file is buffered; flushing shows each
        // stage as soon as it is solved.
        std::fflush(stdout);
        anyUnclearable = anyUnclearable || report.cleared == 0;
        drops += report.tried;
        reports.push_back(std::move(report));
    }
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    // Without a positive job count the hardware's thread count is reported. hardware_concurrency
    // may return 0 when it can't tell, hence the minimum of 1.
    const unsigned threads = grid.jobs > 0 ? unsigned(grid.jobs) : std::max(1u, std::thread::hardware_concurrency());
    std::fprintf(stderr, "pomu-stages solve: %zu stages, %lld drops in %.1f s with %u threads\n", targets.size(), drops,
                 seconds, threads);

    // The files are written in the order table, JSON, map. The first failure returns, so the later
    // ones are not written.
    if (!markdownPath.empty() && !writeMarkdown(markdownPath, markdownTable(targets, reports), error)) return fail(error);
    if (!jsonPath.empty()) {
        Json::Value root;
        root["grid"]["xStep"] = grid.xStep;
        root["grid"]["atStep"] = grid.atStep;
        root["grid"]["atMax"] = grid.atMax;
        root["grid"]["limit"] = grid.limit;
        root["stages"] = Json::Value(Json::arrayValue);
        for (size_t i = 0; i < targets.size(); ++i) root["stages"].append(reportJson(targets[i], reports[i]));
        if (!writeJson(jsonPath, root, error)) return fail(error);
    }
    if (!mapPath.empty()) {
        // The check on --map above allows exactly one stage, so the first report is the only one.
        // The grid must be the one it was solved with.
        const ClearMapPicture map = drawClearMap(grid, reports.front());
        if (!engine::savePng(mapPath, map.width, map.height, map.rgba)) return fail("cannot write " + mapPath);
    }
    // Reached after the requested files are written, so status 1 still comes with full results.
    // One stage without a clearing drop is enough for it.
    return anyUnclearable ? 1 : 0;
}
