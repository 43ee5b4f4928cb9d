// sim: one attempt played on the model of the game's rules.

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <optional>

#include "stagedoc/StageFile.h"
#include "Verbs.h"
#include "play/Simulation.h"

namespace {

constexpr const char* kSimUsage = "usage: pomu-stages sim STAGE --size TAG --x X --at T [--limit SECONDS]\n";

// Callers return this directly, since 2 is the exit status for bad input and for an attempt that
// could not be played. The unnamed namespace lets Solve.cpp have its own fail with its own usage
// text.
int fail(const std::string& message) {
    std::fprintf(stderr, "pomu-stages sim: %s\n%s", message.c_str(), kSimUsage);
    return 2;
}

}  // namespace

std::optional<double> parseNumber(const std::string& text) {
    // strtod converts nothing in an empty text and leaves end on the terminator, so without this
    // check "" would read as 0.
    if (text.empty()) return std::nullopt;
    char* end = nullptr;
    double v = std::strtod(text.c_str(), &end);
    // The whole text must be consumed: "12px" stops at "p" and is refused. "inf", "nan" and the
    // overflowing "1e999" are consumed in full but are not finite.
    if (*end != '\0' || !std::isfinite(v)) return std::nullopt;
    return v;
}

bool readStage(const std::string& arg, StageSource& source, std::string& error) {
    // Numbers are tried first, so a file called "7" has to be given as "./7". "2.5" parses as well
    // and ends in the range error instead of being opened as a file.
    if (std::optional<double> n = parseNumber(arg)) {
        if (*n != std::floor(*n) || *n < 1 || *n > 50) {
            error = "a built-in stage is a number from 1 to 50, not \"" + arg + "\"";
            return false;
        }
        source.kind = StageSource::Kind::Builtin;
        source.stage = int(*n);
        // Stages 1 and 2 are built by the tutorial itself; the others need their packed file.
        std::string packed = resourceDir() + "/data/lvl" + std::to_string(source.stage) + ".csv";
        if (source.stage > 2 && !std::filesystem::is_regular_file(packed)) {
            error = "no level file " + packed;
            return false;
        }
        return true;
    }
    StageFile file;
    if (!loadStageFile(arg, file, error)) {
        error = arg + ": " + error;
        return false;
    }
    // The file could be loaded but its content has problems. Their details go to standard error
    // here; error carries only the summary.
    if (!file.reading.ok()) {
        printProblems(file, stderr);
        error = arg + " has problems";
        return false;
    }
    source.kind = file.kind == StageFile::Kind::Level ? StageSource::Kind::LevelText : StageSource::Kind::Document;
    source.stage = levelTextStage(arg);  // lvl3.csv and lvl4.csv play as the tutorial plays them
    source.text = file.text;
    return true;
}

std::string parseSimArguments(const std::vector<std::string>& args, SimArguments& out) {
    SimulationRequest& request = out.request;
    std::optional<std::string> stage;
    // Zero is a valid size, x and lift time, so a missing option can't be told from its value.
    // --limit has no flag because it may be left out.
    bool haveSize = false, haveX = false, haveAt = false;
    for (size_t i = 0; i < args.size(); ++i) {
        const std::string& arg = args[i];
        bool option = arg == "--size" || arg == "--x" || arg == "--at" || arg == "--limit";
        if (!option) {
            if (stage) return "more than one stage given (\"" + *stage + "\", \"" + arg + "\")";
            stage = arg;
            continue;
        }
        if (i + 1 >= args.size()) return arg + " needs a value";
        // The next argument is the value whatever it looks like: in "--x --at 2" the text "--at"
        // is taken for --x and refused as not a number.
        const std::string& value = args[++i];
        std::optional<double> v = parseNumber(value);
        if (!v) return arg + " needs a number, not \"" + value + "\"";
        if (arg == "--size") {
            if (*v != 0 && *v != 1 && *v != 2) return "--size is 0, 1 or 2, not \"" + value + "\"";
            request.sizeTag = int(*v);
            haveSize = true;
        } else if (arg == "--x") {
            if (*v < 0 || *v > kFieldWidth) return "--x is a field x from 0 to 640";
            request.x = float(*v);
            haveX = true;
        } else if (arg == "--at") {
            if (*v < 0 || *v > kLongestAttempt) return "--at is a time in seconds from 0 to 86400 (a day)";
            request.at = *v;
            haveAt = true;
        } else {
            if (*v <= 0 || *v > kLongestAttempt) return "--limit is a number of seconds above 0 (at most a day)";
            request.limit = *v;
        }
    }
    if (!stage) return "no stage given";
    if (!haveSize || !haveX || !haveAt) return "--size, --x and --at are required";
    // Set only on success, while the request is filled option by option, so after an error out may
    // hold part of a drop.
    out.stage = *stage;
    return "";
}

int runSim(const std::vector<std::string>& args) {
    SimArguments parsed;
    if (std::string why = parseSimArguments(args, parsed); !why.empty()) return fail(why);
    SimulationRequest& request = parsed.request;
    std::string error;
    if (!readStage(parsed.stage, request.source, error)) return fail(error);

    SimulationOutcome outcome = simulate(request, resourceDir());
    // An error means there is no outcome to print. A lost attempt is a result like the others and
    // still ends with status 0.
    if (!outcome.error.empty()) return fail(outcome.error);
    std::printf("%s\n", outcomeJson(outcome).c_str());
    return 0;
}
