// The program's run: from the command line to the end of the game.

#include "Program.h"

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>

#include <filesystem>
#include <fstream>
#include <iostream>
#include <memory>

#include "DataFolderClaim.h"
#include "DesktopHost.h"
#include "ProgramOptions.h"
#include "RecordingPlatform.h"
#include "ReplayFeeder.h"
#include "ReplyWait.h"
#include "startup/TraceFile.h"
#include "WindowPlacement.h"
#include "engine/base/Log.h"
#include "engine/io/FileUtils.h"
#include "engine/io/UserDefaults.h"
#include "engine/platform/Application.h"
#include "engine/platform/Platform.h"
#include "engine/scene/Canvas.h"
#include "engine/scene/Director.h"
#include "engine/scene/render/FontLibrary.h"
#include "navigation/Navigation.h"
#include "services/InstalledResources.h"
#include "services/NativeCodeLauncher.h"
#include "services/RecordingHost.h"
#include "services/Settings.h"
#include "startup/AppDelegate.h"

#ifndef POMU_RESOURCE_DIR
#define POMU_RESOURCE_DIR "Resources"
#endif
#ifndef POMU_VERSION
#define POMU_VERSION "0"
#endif

namespace fs = std::filesystem;

namespace {

/// Exit status for a bad command line.
constexpr int kUsage = 2;

int usageError(const std::string& message) {
    std::cerr << "pomu-plus: " << message << "\nTry 'pomu-plus --help' for the options.\n";
    return kUsage;
}

bool holdsResources(const fs::path& dir) {
    std::error_code ec;
    return fs::is_regular_file(dir / "data" / "str.plist", ec);
}

/// Creates `dir` when missing (for this user only) and checks that files can
/// be written in it. A folder that other users may enter still plays, with a
/// line on stderr: its files are this user's alone all the same.
bool prepareDataDir(const std::string& dir, std::string& why) {
    if (!engine::FileUtils::createPrivateFolder(dir)) {
        why = "'" + dir + "' is not a directory that can be created";
        return false;
    }
    if (access(dir.c_str(), W_OK | X_OK) != 0) {
        why = "'" + dir + "' is not writable";
        return false;
    }
    struct stat st {};
    if (stat(dir.c_str(), &st) == 0 && (st.st_mode & 077) != 0) {
        char mode[8];
        std::snprintf(mode, sizeof mode, "%04o", static_cast<unsigned>(st.st_mode & 07777));
        std::cerr << "pomu-plus: the data folder " << dir << " may be entered by other users (mode " << mode
                  << "); its files are made readable by you alone (chmod 700 closes the folder too)\n";
    }
    return true;
}

/// Saves the frame the platform showed last as a PNG.
void saveScreenshot(engine::Platform& platform, const ScreenshotRequest& request) {
    const engine::Size frame = platform.frameSize();
    const int w = static_cast<int>(frame.width), h = static_cast<int>(frame.height);
    std::vector<uint8_t> pixels = platform.readFrame();
    if (pixels.size() != static_cast<size_t>(w) * h * 4) {
        std::cerr << "pomu-plus: no picture of frame " << request.frame << " to save\n";
        return;
    }
    if (!engine::savePng(request.file, w, h, pixels))
        std::cerr << "pomu-plus: cannot write the screenshot " << request.file << "\n";
}

/// Everything the frame hook works with during one run.
struct RunState {
    const ProgramOptions* options = nullptr;
    std::unique_ptr<ReplayFeeder> replay;
    std::unique_ptr<TraceFile> trace;
    std::vector<ScreenshotRequest> pendingShots;
};

/// The start of every frame: screenshots of the frame before, the scene
/// change seen, the replayed input of this frame, the replies of running
/// requests (headless), the frame limit.
void atFrameStart(RunState& run, uint64_t frame) {
    engine::Director& director = engine::Director::instance();
    engine::Platform& platform = *director.platform();
    for (auto it = run.pendingShots.begin(); it != run.pendingShots.end();) {
        if (it->frame + 1 == frame) {
            saveScreenshot(platform, *it);
            it = run.pendingShots.erase(it);
        } else {
            ++it;
        }
    }
    if (run.trace) run.trace->noticeScene(director.runningSceneRef());
    if (run.replay) run.replay->feed(frame, platform);
    if (run.options->headless) deliverPendingReplies();
    if (run.options->frames && frame + 1 >= *run.options->frames) director.end();
}

/// The end of the run: the last frame's screenshots, the exit line.
void atExit(RunState& run) {
    engine::Director& director = engine::Director::instance();
    const uint64_t frames = director.frameCount();
    for (const ScreenshotRequest& shot : run.pendingShots) {
        if (shot.frame < frames) {
            saveScreenshot(*director.platform(), shot);
        } else {
            std::cerr << "pomu-plus: the game ended at frame " << frames
                      << " before the screenshot of frame " << shot.frame << "\n";
        }
    }
    if (run.trace) {
        run.trace->noticeScene(director.runningSceneRef());
        run.trace->writeExit();
        run.trace->uninstall();
    }
}

}  // namespace

std::string findResourceDir() {
    if (std::string installed = resourcesBesideProgram(); !installed.empty()) return installed;
    if (holdsResources(POMU_RESOURCE_DIR)) return POMU_RESOURCE_DIR;
    return "";
}

namespace {

/// The search path, the data directory and the settings as the options say;
/// "" or the message for a bad value.
std::string configureFilesAndSettings(const ProgramOptions& options, const std::string& resources) {
    engine::FileUtils& files = engine::FileUtils::instance();
    files.setSearchPaths({resources + "/"});
    // The package's cut-down CJK font, for a system that has none (the source tree has no such folder).
    engine::addProgramFonts(resources + "/fallback-fonts");
    if (!options.dataDir.empty()) {
        std::string why;
        if (!prepareDataDir(options.dataDir, why)) return "--data-dir: " + why;
        files.setWritablePath(fs::absolute(options.dataDir).lexically_normal().string());
        engine::UserDefaults::reset();
    }
    Settings& settings = Settings::instance();
    const std::string path = options.settingsFile.empty() ? Settings::defaultPath() : options.settingsFile;
    std::error_code ec;
    if (!options.settingsFile.empty() && !fs::is_regular_file(path, ec))
        return "--settings: " + std::string(fs::exists(path, ec) ? "not a regular file " : "no such file ") + path;
    std::string error;
    if (!settings.load(path, error)) std::cerr << "pomu-plus: " << error << " (using the default settings)\n";
    if (!options.server.empty() && !settings.setServerBaseUrl(options.server, error)) return "--server: " + error;
    if (!options.language.empty()) engine::setLanguage(options.language);
    return "";
}

/// The data folder the game writes, absolute and without a trailing slash.
std::string dataFolder() {
    std::error_code ec;
    const fs::path dir = fs::weakly_canonical(engine::FileUtils::instance().writablePath(), ec);
    std::string text = (ec ? fs::absolute(engine::FileUtils::instance().writablePath()) : dir).string();
    while (text.size() > 1 && text.back() == '/') text.pop_back();
    return text;
}

/// The headless platform (with the recording host, which launches nothing and
/// answers the installed check as --sibling-installed says)
/// or a window (with the desktop host); nullptr when no window opens.
std::unique_ptr<engine::Platform> createPlatform(const ProgramOptions& options) {
    if (options.headless) {
        engine::HeadlessPlatformOptions headless;
        if (options.width > 0) headless.frame = {float(options.width), float(options.height)};
        headless.render = !options.screenshots.empty();
        if (options.clock) headless.wallClockStart = *options.clock;
        auto host = std::make_shared<RecordingHost>();
        host->setUrlSchemeEnabled(options.siblingInstalled ? 1 : 0);
        NativeCodeLauncher::setHost(host);
        return engine::createHeadlessPlatform(headless);
    }
    engine::SdlPlatformOptions window;
    window.title = AppDelegate::windowTitle(options.editFile);
    window.frame = {float(options.width), float(options.height)};
    window.renderer = options.renderer;
    window.keepsFrames = !options.screenshots.empty();
    // A --size below the smallest readable window is taken as asked.
    window.minimumSize = {std::min(AppDelegate::kMinimumWindowWidth, options.width > 0 ? float(options.width) : 1e9f),
                          std::min(AppDelegate::kMinimumWindowHeight, options.height > 0 ? float(options.height) : 1e9f)};
    // Without --size the window opens as the last run left it.
    if (options.width == 0) {
        if (std::optional<StoredWindow> stored = storedWindow()) {
            window.frame = stored->size;
            window.position = stored->position;
            window.fitScreen = true;
        }
    }
    std::unique_ptr<engine::Platform> platform = engine::createSdlPlatform(window);
    if (platform) NativeCodeLauncher::setHost(std::make_shared<DesktopHost>());
    return platform;
}

}  // namespace

int runProgram(const std::vector<std::string>& args) {
    const ParsedOptions parsed = parseProgramOptions(args);
    if (!parsed.ok()) return usageError(parsed.error);
    const ProgramOptions& options = parsed.options;
    if (options.help) {
        std::cout << programHelpText();
        return 0;
    }
    if (options.version) {
        std::cout << "pomu-plus " << POMU_VERSION << "\n";
        return 0;
    }

    engine::setVerboseLog(options.verbose);
    RunState run;
    run.options = &options;
    if (!options.replayFile.empty()) {
        std::string text;
        const engine::FileRead read = engine::FileUtils::readFile(options.replayFile, kMaxReplayBytes, text);
        if (!read.ok()) return usageError("--replay: cannot read " + options.replayFile + ": " + read.error);
        ReplayScript script = parseReplay(text, options.replayFile);
        if (!script.ok()) return usageError("--replay: " + script.error);
        run.replay = std::make_unique<ReplayFeeder>(std::move(script));
    }

    const std::string resources = findResourceDir();
    if (resources.empty()) {
        std::cerr << "pomu-plus: the game's resources are missing (looked beside the program and in "
                  << POMU_RESOURCE_DIR << ")\n";
        return 1;
    }
    if (std::string why = configureFilesAndSettings(options, resources); !why.empty()) return usageError(why);
    if (options.dataDir.empty()) {
        // The default folder gets the check --data-dir gets: a game that starts
        // on a folder it cannot write would lose every clear.
        std::string why;
        if (!prepareDataDir(engine::FileUtils::instance().writablePath(), why)) {
            std::cerr << "pomu-plus: the data folder " << why
                      << ", so no progress could be saved (--data-dir DIR chooses another)\n";
            return 1;
        }
    }
    // The editor's file is read before anything starts: one it cannot edit is a bad argument.
    std::shared_ptr<EditorSession> editing;
    if (!options.editFile.empty()) {
        std::string why;
        editing = Navigation::openEditor(options.editFile, why);
        if (!editing) return usageError("--edit: " + why);
    }
    // One game per data folder: a second start hands its link over and ends here.
    DataFolderClaim claim;
    if (std::optional<int> status = claimDataFolder(dataFolder(), options.link, claim)) return *status;
    // What a write cut short by a crash or a kill left behind (only once the
    // folder is ours: a second game leaves every file alone).
    engine::FileUtils::removeStaleTemporaries(engine::FileUtils::instance().writablePath());

    if (!options.traceFile.empty()) {
        run.trace = std::make_unique<TraceFile>();
        if (!run.trace->open(options.traceFile)) return usageError("--trace: cannot write " + options.traceFile);
    }
    std::ofstream record;
    if (!options.recordFile.empty()) {
        record.open(options.recordFile, std::ios::binary | std::ios::trunc);
        if (!record) return usageError("--record: cannot write " + options.recordFile);
    }

    std::unique_ptr<engine::Platform> platform = createPlatform(options);
    if (!platform) {
        std::cerr << "pomu-plus: no window could be opened (--headless runs without one)\n";
        return 1;
    }
    listenForLinks(dataFolder(), claim);
    if (run.replay) run.replay->applyStartClock(*platform);
    if (record.is_open()) platform = std::make_unique<RecordingPlatform>(std::move(platform), record);

    engine::Director& director = engine::Director::instance();
    director.setPlatform(std::move(platform));
    if (run.trace) run.trace->install();
    run.pendingShots = options.screenshots;
    director.setFrameHook([&run](uint64_t frame) { atFrameStart(run, frame); });
    if (!options.link.empty()) AppDelegate::handOver(options.linkText);

    int status = 0;
    {
        AppDelegate app;
        const int stage = options.stage;
        app.setFirstSceneFactory([stage, editing] {
            return editing ? Navigation::createEditorScene(editing) : Navigation::firstScene(stage);
        });
        status = app.run();
        if (std::optional<engine::Rect> placement = director.platform()->windowPlacement()) storeWindow(*placement);
        claim.listener.reset();  // links that come later find no game to take them
        atExit(run);
        director.setFrameHook(nullptr);
        // The scenes go while the delegate and the singletons they use still live.
        engine::Director::reset();
    }
    NativeCodeLauncher::setHost(nullptr);
    return status;
}
