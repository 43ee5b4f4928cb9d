// publish DIR OUT: a folder of stage documents becomes the game server's
// layout, ready for any static web server or CDN:
//   OUT/plus/count.json          {"count":N}
//   OUT/plusadditions/K.json     {"json":"<stage document>"} for K = 1..N
// The documents are taken in file-name order; each is checked first, and
// nothing is written unless every one of them is sound. Each file is replaced
// atomically, the stages before the count.

#include <json/value.h>
#include <json/writer.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>

#include "stagedoc/StageFile.h"
#include "Verbs.h"
#include "engine/io/FileUtils.h"
#include "stagedoc/StageDocument.h"

namespace fs = std::filesystem;

namespace {

std::string compactJson(const Json::Value& value) {
    Json::StreamWriterBuilder builder;
    builder["indentation"] = "";
    return Json::writeString(builder, value) + "\n";
}

/// The stage documents of `dir` (files ending in ".json"), sorted by file name.
bool listDocuments(const std::string& dir, std::vector<fs::path>& out, std::string& error) {
    std::error_code ec;
    fs::directory_iterator it(dir, ec);
    if (ec) {
        error = "cannot read the folder " + dir + ": " + ec.message();
        return false;
    }
    for (const fs::directory_entry& entry : it) {
        if (entry.path().extension() == ".json" && entry.is_regular_file(ec)) out.push_back(entry.path());
    }
    std::sort(out.begin(), out.end(),
              [](const fs::path& a, const fs::path& b) { return a.filename().string() < b.filename().string(); });
    return true;
}

}  // namespace

int runPublish(const std::vector<std::string>& args) {
    if (args.size() != 2) {
        std::fputs("pomu-stages publish: give a folder of stage documents and an output folder\n", stderr);
        return 2;
    }
    const std::string& in = args[0];
    const fs::path out = args[1];
    std::vector<fs::path> paths;
    std::string error;
    if (!listDocuments(in, paths, error)) {
        std::fprintf(stderr, "pomu-stages publish: %s\n", error.c_str());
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
        printProblems(file, stderr);
        anyProblem = anyProblem || !file.reading.ok();
        documents.push_back(canonicalStageDocument(file.reading.balls));
    }
    if (anyProblem) return 1;

    // Every stage first, the count last: a server never announces a stage
    // whose file is not in place, and a run that fails half-way leaves the
    // count of the previous run.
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
    std::printf("published %zu stages to %s\n", documents.size(), out.string().c_str());
    return 0;
}
