#include "PageLaterFiles.h"

#include <emscripten.h>

#include "engine/base/Log.h"
#include "engine/io/ArrivingFiles.h"
#include "engine/scene/Director.h"

namespace {

EM_JS(bool, laterFilesHere, (), { return !Module.pomuLaterFiles || Module.pomuLaterFiles.here; });

EM_JS(void, fetchLaterFiles, (), {
    Module.pomuLaterFiles.fetch(function() { Module._pomu_later_files_here(); });
});

}  // namespace

/// Called by the page once the later files are in its file system.
extern "C" EMSCRIPTEN_KEEPALIVE void pomu_later_files_here() {
    // From the main loop, between the game's own steps.
    engine::Director::instance().mainThreadQueue()->post([] {
        engine::logLine("the page's later files are here");
        engine::arriving::arrived();
    });
}

void expectLaterFiles() {
    if (!laterFilesHere()) engine::arriving::expect();
}

void fetchLaterFilesAfterFirstFrame(uint64_t frame) {
    static bool asked = false;
    if (asked || frame == 0 || engine::arriving::allHere()) return;
    asked = true;
    fetchLaterFiles();
}
