#include "PageProofRun.h"

#include <emscripten.h>
#include <json/json.h>

#include <cstdlib>
#include <optional>
#include <vector>

namespace {

// Starts the worker on the document and the grid (JSON); returns the run's
// number. Module.pomuProofs[number] follows it: drops played, and once done
// the results (one byte a drop: 0 cleared, 1 lost, 2 undecided), the frames
// of each drop and an error text.
EM_JS(int, startProofWorker, (const char* documentPtr, const char* gridPtr), {
    var proofs = Module.pomuProofs = Module.pomuProofs || { next: 1 };
    var id = proofs.next++;
    var run = { played: 0, done: false, error: "", results: null, frames: null };
    proofs[id] = run;
    var worker = new Worker("pomu-prove.js");
    run.worker = worker;
    var end = function(error) {
        run.error = error;
        run.done = true;
        worker.terminate();
    };
    worker.onmessage = function(event) {
        var m = event.data;
        if (typeof m.played === "number") run.played = m.played;
        // An empty array also counts as true here, so a report of 0 drops that carries just an
        // error text still ends the run.
        if (m.results) {
            run.results = m.results;
            run.frames = m.frames;
            end(m.error || "");
        }
    };
    worker.onerror = function(event) {
        // Keeps the browser from reporting the error itself; it reaches the caller as the run's
        // error text instead.
        event.preventDefault();
        end("the proof's worker failed: " + (event.message || "unknown error"));
    };
    worker.postMessage({ document: UTF8ToString(documentPtr), grid: UTF8ToString(gridPtr) });
    return id;
});

EM_JS(int, proofPlayed, (int id), { return Module.pomuProofs[id].played | 0; });

EM_JS(int, proofDone, (int id), { return Module.pomuProofs[id].done ? 1 : 0; });

// Copies a finished run's results and frames (`count` drops) into the
// buffers and returns its error as a new string (malloc'd; empty when none).
// A result list of another length is an error.
EM_JS(char*, takeProof, (int id, unsigned char* results, double* frames, int count), {
    var run = Module.pomuProofs[id];
    delete Module.pomuProofs[id];
    var error = run.error;
    if (!error && (!run.results || run.results.length !== count || run.frames.length !== count))
        error = "the proof's worker gave " + (run.results ? run.results.length : 0) + " results for " + count + " drops";
    if (!error) {
        HEAPU8.set(run.results, results);
        // HEAPF64 is indexed in doubles, so the byte address is divided by 8: address 4096 is
        // index 512.
        HEAPF64.set(run.frames, frames >> 3);
    }
    var size = lengthBytesUTF8(error) + 1;
    var copy = _malloc(size);
    stringToUTF8(error, copy, size);
    return copy;
});

EM_JS(void, endProofWorker, (int id), {
    var run = Module.pomuProofs[id];
    if (!run) return;
    run.worker.terminate();
    delete Module.pomuProofs[id];
});

class PageProofRun final : public ProofRun {
public:
    PageProofRun(const StageSource& stage, DropGridShape grid, int keep)
        : grid_(std::move(grid)), keep_(keep), total_(grid_.dropCount()) {
        Json::Value shape;
        for (int tag : grid_.sizeTags) shape["sizes"].append(tag);
        shape["xStep"] = grid_.xStep;
        shape["atStep"] = grid_.atStep;
        shape["atMax"] = grid_.atMax;
        shape["limit"] = grid_.limit;
        // A level text plays as the built-in stage it stands for; a document as additional stage 1.
        if (stage.kind == StageSource::Kind::LevelText) shape["levelStage"] = stage.stage;
        Json::StreamWriterBuilder writer;
        writer["indentation"] = "";
        id_ = startProofWorker(stage.text.c_str(), Json::writeString(writer, shape).c_str());
    }
    ~PageProofRun() override { cancel(); }

    double progress() const override {
        // Must come first: report() sets the number to 0, and a finished run would otherwise fall
        // back to 0.0.
        if (report_) return 1.0;
        if (id_ == 0 || total_ == 0) return 0.0;
        return double(proofPlayed(id_)) / double(total_);
    }

    void cancel() override {
        if (id_ != 0) endProofWorker(id_);
        id_ = 0;
    }

    // Null while the run goes on, and for good after a cancel that came before the result was
    // taken. Later calls return the same stored report, which lives as long as this object.
    const GridReport* report() override {
        if (report_) return &*report_;
        if (id_ == 0 || !proofDone(id_)) return nullptr;
        std::vector<unsigned char> results(total_);
        std::vector<double> frames(total_);
        char* error = takeProof(id_, results.data(), frames.data(), int(total_));
        // takeProof has deleted the entry, so a later cancel() must find no run.
        id_ = 0;
        GridReport report;
        report.error = error;
        std::free(error);
        if (report.error.empty()) {
            for (size_t i = 0; i < total_; ++i) {
                report.results.push_back(results[i] == 0   ? DropResult::Cleared
                                         : results[i] == 1 ? DropResult::Lost
                                                           : DropResult::Undecided);
                report.frames.push_back(uint64_t(frames[i]));
            }
            // Reached just for a run without error; a failed one keeps empty lists.
            rankClearingDrops(grid_, report, keep_);
        }
        report_ = std::move(report);
        return &*report_;
    }

private:
    DropGridShape grid_;
    int keep_;
    // Declared after grid_, since it is initialised from grid_.dropCount().
    size_t total_;
    int id_ = 0;  // the run's number in the page; 0 once ended
    std::optional<GridReport> report_;
};

}  // namespace

std::unique_ptr<ProofRun> startPageProofRun(const StageSource& stage, const DropGridShape& grid, int keep) {
    return std::make_unique<PageProofRun>(stage, grid, keep);
}
