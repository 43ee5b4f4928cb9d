// The page's proof program, run in a Web Worker (the page has no worker
// threads): it receives a stage's text and a grid shape (ProveWorker.pre.js
// calls pomu_prove), plays every drop on the model of the game's rules, one
// after another on the worker's own thread, posts how many are played as it goes,
// and at the end every drop's result and frames (PageProofRun.cpp reads them).

#include <emscripten.h>
#include <json/json.h>

#include <sstream>
#include <vector>

#include "solving/AttemptDropPlayers.h"
#include "solving/Prover.h"

namespace {

/// Where the proof program's data file preloads the resources.
constexpr const char* kResourceDir = "/Resources/";
/// How long the worker plays between two progress messages.
constexpr double kReportEvery = 0.1;

EM_JS(void, postPlayed, (int played), { postMessage({ played: played }); });

EM_JS(void, postReport, (const unsigned char* results, const double* frames, int count, const char* error), {
    postMessage({
        played: count,
        results: HEAPU8.slice(results, results + count),
        frames: HEAPF64.slice(frames >> 3, (frames >> 3) + count),
        error: UTF8ToString(error),
    });
});

/// The grid of the page's JSON ({"sizes":[…],"xStep":…}) and the stage number a
/// level text plays as ("levelStage"; a document when there is none); false
/// when it is no grid.
bool readGrid(const char* text, DropGridShape& grid, StageSource& source) {
    Json::Value shape;
    Json::CharReaderBuilder reader;
    std::string errors;
    std::istringstream in(text);
    if (!Json::parseFromStream(reader, in, &shape, &errors) || !shape.isObject()) return false;
    grid.sizeTags.clear();
    for (const Json::Value& tag : shape["sizes"]) grid.sizeTags.push_back(tag.asInt());
    grid.xStep = shape["xStep"].asDouble();
    grid.atStep = shape["atStep"].asDouble();
    grid.atMax = shape["atMax"].asDouble();
    grid.limit = shape["limit"].asDouble();
    if (shape["levelStage"].isInt()) {
        source.kind = StageSource::Kind::LevelText;
        source.stage = shape["levelStage"].asInt();
    }
    return !grid.sizeTags.empty() && grid.xStep > 0 && grid.atStep > 0 && grid.atMax >= 0 && grid.limit > 0;
}

}  // namespace

/// Plays the grid `gridJson` on the stage text `text` and posts the report.
extern "C" EMSCRIPTEN_KEEPALIVE void pomu_prove(const char* text, const char* gridJson) {
    DropGridShape grid;
    StageSource source;
    source.kind = StageSource::Kind::Document;
    if (!readGrid(gridJson, grid, source)) {
        postReport(nullptr, nullptr, 0, "the page sent no grid to prove");
        return;
    }
    source.text = text;
    // The drops are played on the model, on this thread.
    Prover prover(grid, attemptDropPlayers(source, kResourceDir), 0, Prover::Pace::OnCaller);
    while (prover.running()) {
        prover.playHere(kReportEvery);
        postPlayed(int(prover.progress() * double(grid.dropCount()) + 0.5));
    }
    const GridReport* report = prover.report();
    std::vector<unsigned char> results;
    std::vector<double> frames;
    if (report && report->error.empty()) {
        for (size_t i = 0; i < report->results.size(); ++i) {
            results.push_back(report->results[i] == DropResult::Cleared ? 0
                              : report->results[i] == DropResult::Lost  ? 1
                                                                        : 2);
            frames.push_back(double(report->frames[i]));
        }
    }
    postReport(results.data(), frames.data(), int(results.size()),
               report ? report->error.c_str() : "the proof stopped");
}

int main() { return 0; }  // the runtime stays for the page's message
