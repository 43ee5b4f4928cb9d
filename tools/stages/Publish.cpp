// publish DIR OUT: a folder of stages becomes the game server's layout, ready
// for any static web server or CDN:
//   OUT/plus/count.json          {"count":N}
//   OUT/plusadditions/K.json     {"json":"<stage document>"} for K = 1..N
// The stage documents (.json) and level files (.csv, converted to documents)
// are taken in file-name order; each is checked first, and played on solve's
// grid of drops to see that one clears it. Nothing is written unless every
// one of them is sound and there is at least one: an empty count would
// withdraw every stage a live server offers. Each file is replaced
// atomically, the stages before the count; the stage files of an earlier,
// longer publish are removed after it.

#include <json/value.h>
#include <json/writer.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>

#include "Verbs.h"
#include "engine/io/FileUtils.h"
#include "solving/AttemptDropPlayers.h"
#include "solving/Prover.h"
#include "stagedoc/StageDocument.h"
#include "stagedoc/StageFile.h"

namespace fs = std::filesystem;

namespace {

constexpr const char* kPublishUsage =
    "usage: pomu-stages publish DIR OUT [--unclearable] [--jobs N] [--limit SECONDS] [--x-step UNITS]\n"
    "                           [--at-step SECONDS]\n";

int fail(const std::string& message) {
    std::fprintf(stderr, "pomu-stages publish: %s\n%s", message.c_str(), kPublishUsage);
    return 2;
}

std::string compactJson(const Json::Value& value) {
    Json::StreamWriterBuilder builder;
    builder["indentation"] = "";
    return Json::writeString(builder, value) + "\n";
}

/// The stage files of `dir` (".json" and ".csv"), sorted by file name.
bool listStages(const std::string& dir, std::vector<fs::path>& out, std::string& error) {
    std::error_code ec;
    fs::directory_iterator it(dir, ec);
    if (ec) {
        error = "cannot read the folder " + dir + ": " + ec.message();
        return false;
    }
    for (const fs::directory_entry& entry : it) {
        const fs::path ext = entry.path().extension();
        if ((ext == ".json" || ext == ".csv") && entry.is_regular_file(ec)) out.push_back(entry.path());
    }
    std::sort(out.begin(), out.end(),
              [](const fs::path& a, const fs::path& b) { return a.filename().string() < b.filename().string(); });
    return true;
}

/// The stage files K.json of `folder` with K above `count`: what an earlier, longer publish left.
std::vector<fs::path> staleStages(const fs::path& folder, size_t count) {
    std::vector<fs::path> stale;
    std::error_code ec;
    for (const fs::directory_entry& entry : fs::directory_iterator(folder, ec)) {
        const std::string stem = entry.path().stem().string();
        if (entry.path().extension() != ".json" || stem.empty() || stem.size() > 9 ||
            stem.find_first_not_of("0123456789") != std::string::npos || stem[0] == '0')
            continue;
        if (std::stoul(stem) > count) stale.push_back(entry.path());
    }
    return stale;
}

}  // namespace

int runPublish(const std::vector<std::string>& args) {
    DropGridShape grid;
    bool unclearable = false;
    std::vector<std::string> folders;
    for (size_t i = 0; i < args.size(); ++i) {
        const std::string& arg = args[i];
        if (arg == "--unclearable") {
            unclearable = true;
        } else if (arg.rfind("--", 0) != 0) {
            folders.push_back(arg);
        } else {
            if (i + 1 >= args.size()) return fail(arg + " needs a value");
            const std::optional<double> v = parseNumber(args[++i]);
            if (!v) return fail(arg + " needs a number, not \"" + args[i] + "\"");
            const std::optional<std::string> wrong = applyGridOption(arg, *v, grid);
            if (!wrong) return fail("unknown option " + arg);
            if (!wrong->empty()) return fail(*wrong);
        }
    }
    if (folders.size() != 2) return fail("give a folder of stages and an output folder");
    const std::string& in = folders[0];
    const fs::path out = folders[1];
    std::vector<fs::path> paths;
    std::string error;
    if (!listStages(in, paths, error)) {
        std::fprintf(stderr, "pomu-stages publish: %s\n", error.c_str());
        return 1;
    }
    if (paths.empty()) {
        std::fprintf(stderr, "pomu-stages publish: %s holds no stage documents (.json) or level files (.csv); "
                             "nothing is published\n", in.c_str());
        return 1;
    }

    std::vector<std::string> documents;
    bool anyProblem = false;
    for (const fs::path& path : paths) {
        StageFile file;
        if (!loadStageFile(path.string(), file, error)) {
            std::fprintf(stderr, "%s:0: %s\n", path.string().c_str(), error.c_str());
            anyProblem = true;
            continue;
        }
        if (file.kind == StageFile::Kind::Level) addDocumentRangeProblems(file);  // published as a document
        printProblems(file, stderr);
        if (!file.reading.ok()) {
            anyProblem = true;
            continue;
        }
        documents.push_back(canonicalStageDocument(file.reading.balls));
        if (unclearable) continue;
        StageSource source;
        source.kind = StageSource::Kind::Document;
        source.text = documents.back();
        const GridReport report = solveGrid(grid, attemptDropPlayers(source, resourceDir()), 1);
        if (!report.error.empty() || report.cleared == 0) {
            std::fprintf(stderr, "%s:0: %s\n", path.string().c_str(),
                         report.error.empty() ? ("no drop of the " + std::to_string(report.tried) +
                                                 " played clears it (--unclearable publishes it all the same)")
                                                    .c_str()
                                              : report.error.c_str());
            anyProblem = true;
        }
    }
    if (anyProblem) return 1;

    // Every stage first, the count next: a server never announces a stage
    // whose file is not in place, and a run that fails half-way leaves the
    // count of the previous run. The stages past the count go last.
    bool written = true;
    for (size_t i = 0; written && i < documents.size(); ++i) {
        Json::Value stage(Json::objectValue);
        stage["json"] = documents[i];
        const fs::path file = out / "plusadditions" / (std::to_string(i + 1) + ".json");
        written = engine::FileUtils::writeFileAtomic(file.string(), compactJson(stage));
    }
    if (written) {
        Json::Value count(Json::objectValue);
        count["count"] = static_cast<int>(documents.size());
        written = engine::FileUtils::writeFileAtomic((out / "plus" / "count.json").string(), compactJson(count));
    }
    if (!written) {
        std::fprintf(stderr, "pomu-stages publish: cannot write into %s\n", out.string().c_str());
        return 1;
    }
    for (const fs::path& stale : staleStages(out / "plusadditions", documents.size())) {
        std::error_code ec;
        if (!fs::remove(stale, ec)) {
            std::fprintf(stderr, "pomu-stages publish: cannot remove %s: %s\n", stale.string().c_str(),
                         ec.message().c_str());
            return 1;
        }
    }
    std::printf("published %zu stages to %s\n", documents.size(), out.string().c_str());
    return 0;
}
