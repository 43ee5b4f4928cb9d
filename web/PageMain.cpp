// pomu-plus in a web page: the game on the browser's platform, with the
// page's host, the resources under /Resources (the title's preloaded, the
// rest fetched after the first frame) and the save data in /data. The page's address carries two things: `?trace` writes the trace
// events to the console (one JSON object per line, as the desktop's --trace
// writes them to a file), and a fragment `#clear/3+4+12` is a hand-over link
// like the desktop's pomu-plus://clear/3+4+12, read at the start and whenever
// the fragment changes, then taken out of the address bar, with the limits of
// a desktop link; any other fragment is ignored. The fragment `#edit` opens the stage editor on a new stage instead (Save offers it as a
// download of "stage.json", Open takes a file from the browser's picker).

#include <emscripten.h>

#include <cstdlib>
#include <cstring>
#include <iostream>
#include <memory>
#include <optional>
#include <string>

#include "BrowserHost.h"
#include "PageAnnouncer.h"
#include "PageLaterFiles.h"
#include "PageMotion.h"
#include "PageScreens.h"
#include "PageProofRun.h"
#include "PageSettings.h"
#include "engine/base/Log.h"
#include "engine/io/FileUtils.h"
#include "engine/io/UserDefaults.h"
#include "engine/platform/Platform.h"
#include "engine/scene/Director.h"
#include "navigation/Navigation.h"
#include "overlays/SaveFailureAlert.h"
#include "services/NativeCodeLauncher.h"
#include "services/Trace.h"
#include "startup/AppDelegate.h"
#include "startup/TraceFile.h"
#include "text/HandOver.h"

namespace {

/// Where the page's data file preloads the resources.
constexpr const char* kResourceDir = "/Resources/";
/// The game's data folder in the page's file system.
constexpr const char* kDataDir = "/data/";

// Collects the fragments of the address (without "#") the page is opened or
// sent to, and takes each out of the address bar at once (the history entry
// keeps its state).
EM_JS(void, catchFragments, (), {
    Module.pomuFragments = [];
    var take = function() {
        if (location.hash.length <= 1) return;
        Module.pomuFragments.push(location.hash.substring(1));
        history.replaceState(history.state, "", location.pathname + location.search);
    };
    take();
    window.addEventListener("hashchange", take);
});

// The oldest fragment not yet taken, as a new string (malloc'd), or null.
EM_JS(char*, takeFragment, (), {
    if (!Module.pomuFragments || Module.pomuFragments.length === 0) return 0;
    var text = Module.pomuFragments.shift();
    var size = lengthBytesUTF8(text) + 1;
    var copy = _malloc(size);
    stringToUTF8(text, copy, size);
    return copy;
});

/// The fragment that opens the editor, and the name its new stage is saved under.
constexpr const char* kEditFragment = "edit";
constexpr const char* kNewStageName = "stage.json";
/// How much of a fragment that is not taken a log line shows.
constexpr size_t kShownFragmentBytes = 80;

/// The editor on a new stage.
std::shared_ptr<EditorSession> newStage() {
    std::string error;
    return Navigation::openEditorOnText(kNewStageName, "", error);
}

/// Hands over every fragment that came since the last call; `#edit` opens
/// the editor (at once, or as the first scene when `firstEditor` is given).
void handOverFragments(std::shared_ptr<EditorSession>* firstEditor = nullptr) {
    while (char* taken = takeFragment()) {
        const std::string fragment = taken;
        std::free(taken);
        if (fragment == kEditFragment) {
            engine::logLine("the page's address opens the editor");
            if (firstEditor) *firstEditor = newStage();
            else Navigation::toEditor(newStage());
            continue;
        }
        const std::optional<std::string> link = linkOfFragment(fragment);
        if (!link) {
            engine::logLine("the page's address holds no hand-over: #%s; ignored",
                            engine::logExcerpt(fragment, kShownFragmentBytes).c_str());
        } else if (std::string problem = handOverLinkProblem(*link); !problem.empty()) {
            engine::logLine("refused a hand-over: %s: #%s", problem.c_str(),
                            engine::logExcerpt(fragment, kShownFragmentBytes).c_str());
        } else {
            engine::logLine("a link in the page's address: %s", link->c_str());
            AppDelegate::handOver(*handOverTextOfLink(*link));
        }
    }
}

/// What the frames use; it lives as long as the page (the browser's frame
/// loop never returns to main).
struct Page {
    std::unique_ptr<TraceFile> trace;
    AppDelegate app;
};

}  // namespace

int main(int argc, char** argv) {
    bool traced = false;
    for (int i = 1; i < argc; ++i) traced = traced || std::strcmp(argv[i], "--trace") == 0;

    engine::FileUtils& files = engine::FileUtils::instance();
    files.setSearchPaths({kResourceDir});
    files.setWritablePath(kDataDir);
    engine::UserDefaults::reset();
    loadPageSettings();

    std::unique_ptr<engine::Platform> platform = engine::createBrowserPlatform("Pomu+");
    if (!platform) {
        std::cerr << "pomu-plus: the page's canvas cannot be drawn on\n";
        emscripten_force_exit(1);  // the page hears of it (Module.onExit)
    }
    NativeCodeLauncher::setHost(std::make_shared<BrowserHost>());
    setElsewhereProofRuns(startPageProofRun);  // the editor's proof, in a Web Worker
    engine::Director& director = engine::Director::instance();
    director.setPlatform(std::move(platform));

    static Page page;
    if (traced) {
        page.trace = std::make_unique<TraceFile>();
        // The standard output is the console, one line at a time.
        if (page.trace->open("/dev/stdout", true)) {
            page.trace->install();
        } else {
            page.trace.reset();
        }
    }
    // The game's events reach the live region (the results) and, with
    // ?trace, the console.
    trace::setSink([](const Json::Value& event) {
        announceResult(event);
        if (page.trace) page.trace->write(event);
    });
    SaveFailureAlert::setMessageKey("SAVE_FAILED_BROWSER");
    expectLaterFiles();
    followMotionPreference();  // before the first screen is built
    director.setFrameHook([](uint64_t frame) {
        const engine::ScenePtr& running = engine::Director::instance().runningSceneRef();
        if (page.trace) page.trace->noticeScene(running);
        followScreen(running);
        handOverFragments();
        fetchLaterFilesAfterFirstFrame(frame);
        followMotionPreference();
    });
    catchFragments();
    std::shared_ptr<EditorSession> editing;
    handOverFragments(&editing);  // the page's own address, before the first scene
    page.app.setFirstSceneFactory([editing] {
        return editing ? Navigation::createEditorScene(editing) : Navigation::firstScene(0);
    });
    return page.app.run();
}
