#pragma once
// The command line of the desktop program pomu-plus.

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "engine/platform/WindowRenderer.h"

/// One --screenshot FRAME:FILE request.
struct ScreenshotRequest {
    uint64_t frame = 0;
    std::string file;
};

struct ProgramOptions {
    std::string dataDir;       ///< --data-dir: the writable directory ("" = the default)
    std::string settingsFile;  ///< --settings ("" = Settings::defaultPath())
    std::string server;        ///< --server: overrides the settings' server base URL
    std::string language;      ///< --language: the device language code
    int width = 0, height = 0; ///< --size in pixels (0 = the default for the mode)
    int stage = 0;             ///< --stage: open this stage first (0 = the title)
    std::string editFile;      ///< --edit: open the stage editor on this file instead of the title
    bool headless = false;     ///< --headless
    /// --renderer: which renderer draws the window (auto or software)
    engine::WindowRenderer renderer = engine::WindowRenderer::Accelerated;
    bool rendererGiven = false;
    bool siblingInstalled = false;  ///< --sibling-installed: the headless host says the sibling game is installed
    std::optional<uint64_t> frames;      ///< --frames: quit after this many frames
    std::optional<double> clock;         ///< --clock: wall clock at start (headless)
    std::string replayFile;    ///< --replay
    std::string recordFile;    ///< --record
    std::string traceFile;     ///< --trace
    std::vector<ScreenshotRequest> screenshots;  ///< --screenshot (repeatable)
    bool verbose = false;      ///< --verbose: debug lines on stderr too
    std::string link;          ///< the positional hand-over link, as given
    std::string linkText;      ///< the stage text it carries ("3+4+12")
    bool help = false, version = false;
};

/// What parsing the command line gave: options, or a message for the user.
struct ParsedOptions {
    ProgramOptions options;
    std::string error;  ///< "" when the command line is fine
    bool ok() const { return error.empty(); }
};

/// Parses the arguments after the program name. Every bad value is an error
/// naming the option and what is wrong with it.
ParsedOptions parseProgramOptions(const std::vector<std::string>& args);

/// The --help text (every option, one line each).
std::string programHelpText();
