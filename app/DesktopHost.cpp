/*
 * Carries out the game's requests to the desktop by running helper programs and writing files.
 * Helpers are started directly with an argument vector: launch leaves them running and records
 * their pids, which later launches, waitForLaunched and the destructor collect, while
 * captureOutput waits for its one program and returns what it printed. Sharing starts the web page
 * before it touches the picture, so a failed copy does not stop the page. Failures in sharing,
 * browsing and event recording end in a log line, since those calls return nothing.
 */
#include "DesktopHost.h"

#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <sstream>

#include "startup/AnalyticsEvent.h"
#include "startup/AppDelegate.h"
#include "engine/base/Clock.h"
#include "engine/base/Log.h"
#include "engine/io/FileUtils.h"
#include "engine/scene/Director.h"
#include "services/Settings.h"

// Passed to posix_spawnp so that the helpers inherit this process's environment.
extern char** environ;

namespace fs = std::filesystem;

namespace {

bool startsWith(const std::string& text, const std::string& prefix) {
    // An empty prefix counts as no match; compare alone would let it match every text.
    return !prefix.empty() && text.compare(0, prefix.size(), prefix) == 0;
}

std::string envOr(const char* name, const std::string& fallback) {
    const char* value = std::getenv(name);
    // A variable set to an empty string is treated like an unset one.
    return value && *value ? value : fallback;
}

std::string home() { return envOr("HOME", "."); }

std::vector<std::string> splitColons(const std::string& list) {
    std::vector<std::string> parts;
    std::stringstream stream(list);
    std::string part;
    while (std::getline(stream, part, ':')) {
        // Empty entries are dropped: "/a::/b" gives "/a" and "/b". In PATH an empty entry would
        // mean the current directory, which is therefore not searched.
        if (!part.empty()) parts.push_back(part);
    }
    return parts;
}

// The pointers borrow the strings of `argv`, which must stay alive and unchanged until the spawn
// call returns. The closing nullptr marks the end of the list for the new program.
std::vector<char*> argvOf(const std::vector<std::string>& argv) {
    std::vector<char*> raw;
    for (const std::string& arg : argv) raw.push_back(const_cast<char*>(arg.c_str()));
    raw.push_back(nullptr);
    return raw;
}

// Runs a program (no shell) and returns what it wrote to standard output; "" on failure.
std::string captureOutput(const std::vector<std::string>& argv) {
    int pipeEnds[2];
    if (pipe(pipeEnds) != 0) return "";
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, pipeEnds[1], STDOUT_FILENO);
    posix_spawn_file_actions_addclose(&actions, pipeEnds[0]);
    posix_spawn_file_actions_addclose(&actions, pipeEnds[1]);
    pid_t pid = 0;
    std::vector<char*> raw = argvOf(argv);
    int failed = posix_spawnp(&pid, raw[0], &actions, nullptr, raw.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    // The parent's copy of the write end must be closed before reading; while it is open, read
    // would never see the end of input and the loop would hang.
    close(pipeEnds[1]);
    std::string output;
    if (failed == 0) {
        char buffer[512];
        ssize_t got;
        while ((got = read(pipeEnds[0], buffer, sizeof buffer)) > 0) output.append(buffer, got);
    }
    close(pipeEnds[0]);
    int status = 0;
    // The wait follows the reading because a child blocked on a full pipe could not exit. Death by
    // a signal or a non-zero exit status discards even output that was read.
    if (failed != 0 || waitpid(pid, &status, 0) != pid || !WIFEXITED(status) || WEXITSTATUS(status) != 0) {
        return "";
    }
    while (!output.empty() && (output.back() == '\n' || output.back() == '\r')) output.pop_back();
    return output;
}

bool isExecutableFile(const fs::path& path) {
    std::error_code ec;
    // Directories can carry the execute bit too, hence the regular file test; the error_code
    // overload keeps a failing lookup from throwing.
    return fs::is_regular_file(path, ec) && access(path.c_str(), X_OK) == 0;
}

}  // namespace

DesktopHost::~DesktopHost() { reapLaunched(false); }

bool DesktopHost::launch(const std::vector<std::string>& argv) {
    // Collecting at each launch keeps ended helpers from piling up as zombies during a long game.
    reapLaunched(false);
    std::vector<char*> raw = argvOf(argv);
    pid_t pid = 0;
    int failed = posix_spawnp(&pid, raw[0], nullptr, nullptr, raw.data(), environ);
    if (failed != 0) {
        // posix_spawnp returns its error number, so that value is reported and not errno.
        engine::logLine("could not run %s: %s", argv[0].c_str(), std::strerror(failed));
        return false;
    }
    launched_.push_back(pid);
    return true;
}

void DesktopHost::reapLaunched(bool wait) {
    std::vector<pid_t> running;
    for (pid_t pid : launched_) {
        int status = 0;
        // Zero means still running, which only WNOHANG can yield. An ended program, or a pid that
        // cannot be waited for, drops out of the list.
        if (waitpid(pid, &status, wait ? 0 : WNOHANG) == 0) running.push_back(pid);
    }
    launched_ = std::move(running);
}

void DesktopHost::waitForLaunched() { reapLaunched(true); }

std::string DesktopHost::urlEncode(const std::string& text) {
    static const char* const hex = "0123456789ABCDEF";
    std::string encoded;
    // Unsigned bytes keep values from 128 up positive, as isalnum and the table index need. A
    // space (32) has halves 2 and 0 and becomes "%20"; a two-byte UTF-8 letter becomes two such
    // groups.
    for (unsigned char c : text) {
        if (std::isalnum(c) || c == '-' || c == '_' || c == '.' || c == '~') {
            encoded += static_cast<char>(c);
        } else {
            encoded += '%';
            encoded += hex[c >> 4];
            encoded += hex[c & 15];
        }
    }
    return encoded;
}

std::string DesktopHost::picturesFolder() const {
    std::string folder = captureOutput({programs_.userDir, "PICTURES"});
    std::error_code ec;
    // A helper that is missing, fails or names no existing folder leads to the fallback. The slash
    // is added because the caller appends the file name directly.
    if (!folder.empty() && fs::is_directory(folder, ec)) return folder + "/";
    return engine::FileUtils::instance().writablePath();
}

void DesktopHost::openTweetDialogWithImage(const std::string& text, const std::string& imagePath,
                                           int /*service*/) {
    launch({programs_.opener, "https://twitter.com/intent/tweet?text=" + urlEncode(text)});
    if (imagePath.empty()) return;  // a text alone (a replay link)

    const std::string source = engine::FileUtils::instance().fullPath(imagePath);
    if (source.empty()) {
        engine::logLine("share picture %s not found; nothing copied", imagePath.c_str());
        return;
    }
    const std::string target = picturesFolder() + "pomu-plus-" +
                               std::to_string(engine::currentClock().wallSecondsWhole()) + ".png";
    std::string picture;
    const engine::FileRead read = engine::FileUtils::readFile(source, kMaxPictureBytes, picture);
    if (!read.ok()) {
        engine::logLine("could not read the share picture %s: %s", source.c_str(), read.error.c_str());
        return;
    }
    // Written like every other file: never through a link planted at the target.
    if (!engine::FileUtils::writeFileAtomic(target, picture))
        engine::logLine("could not copy the share picture to %s", target.c_str());
}

void DesktopHost::openBrowser(const std::string& url) {
    // Every link handed to the opener starts with a scheme and ":", so it can
    // be neither an option of the opener nor a local path.
    const std::string& sibling = Settings::instance().siblingScheme;
    const bool siblingLink = Settings::linkSchemeFault(sibling).empty() && startsWith(url, sibling);
    const bool allowed = startsWith(url, "http://") || startsWith(url, "https://") || siblingLink;
    if (!allowed) {
        engine::logLine("openBrowser refused \"%s\": only http, https and %s links are opened",
                        url.c_str(), sibling.c_str());
        return;
    }
    launch({programs_.opener, url});
}

void DesktopHost::sendEvent(const std::string& category, const std::string& action,
                            const std::string& label, int value) {
    // The file is replaced whole, like every other file the game writes, so a
    // link planted in its place is replaced, never written through.
    const std::string path = engine::FileUtils::instance().writablePath() + "analytics.jsonl";
    std::string events;
    const engine::FileRead read = engine::FileUtils::readFile(path, kMaxAnalyticsBytes, events);
    // A missing file is normal for the first event and leaves `events` empty. Any other read
    // failure stops here, because the write below would replace the recorded events with the new
    // one alone.
    if (!read.ok() && read.status != engine::FileRead::Status::Missing) {
        engine::logLine("could not append to %s: %s", path.c_str(), read.error.c_str());
        return;
    }
    events += analyticsEventLine(category, action, label, value, true) + '\n';
    // The oldest whole lines go once the file would pass its bound.
    if (events.size() > kMaxAnalyticsBytes) {
        // With 10 bytes too many the search starts at index 9: a newline there removes exactly 10
        // bytes, a later one removes more, so the rest fits and starts on a whole line. If the new
        // line alone exceeds the bound, nothing is left.
        const size_t cut = events.find('\n', events.size() - kMaxAnalyticsBytes - 1);
        events.erase(0, cut == std::string::npos ? events.size() : cut + 1);
    }
    if (!engine::FileUtils::writeFileAtomic(path, events)) engine::logLine("could not append to %s", path.c_str());
}

void DesktopHost::setEditedFile(const std::string& path) {
    engine::Director::instance().setWindowTitle(AppDelegate::windowTitle(path));
}

int DesktopHost::getUrlSchemeEnabled(const std::string& package) {
    // A package name is one file name, never a path.
    if (!package.empty() && package.find('/') == std::string::npos && package != "." && package != "..") {
        std::vector<std::string> dataDirs{envOr("XDG_DATA_HOME", home() + "/.local/share")};
        for (const std::string& dir : splitColons(envOr("XDG_DATA_DIRS", "/usr/local/share:/usr/share"))) {
            dataDirs.push_back(dir);
        }
        std::error_code ec;
        for (const std::string& dir : dataDirs) {
            if (fs::is_regular_file(fs::path(dir) / "applications" / (package + ".desktop"), ec)) return 1;
        }
    }
    std::string command = Settings::instance().siblingScheme;
    if (auto colon = command.find(':'); colon != std::string::npos) command.resize(colon);
    // A slash would make the join below point outside the PATH folder itself.
    if (command.empty() || command.find('/') != std::string::npos) return 0;
    for (const std::string& dir : splitColons(envOr("PATH", ""))) {
        if (isExecutableFile(fs::path(dir) / command)) return 1;
    }
    return 0;
}
