// Reading the command line: every option takes a value checked here, so the
// rest of the program only sees sound values.

#include "ProgramOptions.h"

#include "ReplayScript.h"

#include "engine/base/DecimalText.h"
#include "engine/base/Log.h"
#include "text/HandOver.h"

#include <charconv>
#include <functional>
#include <limits>
#include <map>

namespace {

/// A whole decimal number in [min, max], or nothing.
std::optional<long long> wholeNumber(const std::string& text, long long min, long long max) {
    long long value = 0;
    const char* end = text.data() + text.size();
    auto [ptr, ec] = std::from_chars(text.data(), end, value);
    // from_chars stops at the first character it cannot use, so ptr != end refuses trailing text:
    // "12x" reads 12 and stops at the x. A leading space or plus sign is refused as well, and a
    // number too large for long long comes back as an error in ec.
    if (text.empty() || ec != std::errc() || ptr != end || value < min || value > max) return {};
    return value;
}

/// A decimal number in [min, max], or nothing.
std::optional<double> numberWithin(const std::string& text, double min, double max) {
    double value = 0;
    const char* end = text.data() + text.size();
    auto [ptr, ec] = engine::readDouble(text.data(), end, value);
    // The range test is written as a negation so that a NaN, which fails both comparisons, is
    // refused. Testing value < min || value > max would let it through.
    if (text.empty() || ec != std::errc() || ptr != end || !(value >= min && value <= max)) return {};
    return value;
}

/// Language codes look like "ja", "pt_BR", "zh-TW" or "ja_JP.UTF-8".
bool isLanguageCode(const std::string& code) {
    // Refusing the empty code keeps "" free to mean that --language was not given, which is how
    // configureFilesAndSettings reads it.
    if (code.empty() || code.size() > 32) return false;
    for (char c : code) {
        // Plain ASCII ranges keep the answer independent of the locale and refuse every byte of a
        // multi-byte character. Only the characters are checked, not their arrangement.
        const bool ok = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') ||
                        c == '_' || c == '-' || c == '.' || c == '@';
        if (!ok) return false;
    }
    return true;
}

/// Largest frame a window or the offscreen canvas is asked for, per side.
constexpr long long kMaxFrameSide = 8192;
/// How much of a bad link the error message shows.
constexpr size_t kShownLinkBytes = 80;

}  // namespace

// The text is one literal, not built from the table in parseProgramOptions, so an option added,
// renamed or given another range there has to be edited here too.
std::string programHelpText() {
    return "Usage: pomu-plus [OPTION]... [LINK]\n"
           "Pomu+, a one-finger physics puzzle game.\n"
           "\n"
           "  --data-dir DIR        writable directory for the save data (created when missing)\n"
           "  --settings FILE       settings file (default $XDG_CONFIG_HOME/pomu-plus/settings.json)\n"
           "  --server URL          game server base URL (http, https or file); overrides the settings\n"
           "  --language CODE       device language, e.g. en, ja, ko, zh\n"
           "  --size WxH            frame size in pixels (default: the window of the last run, else\n"
           "                        a portrait window that fits the screen; 640x1136 headless)\n"
           "  --stage N             open stage N as the stage grid would, skipping title and menu\n"
           "  --edit FILE           open the stage editor on FILE (a .json stage document or a .csv\n"
           "                        level file; a new stage when FILE does not exist)\n"
           "  --headless            no window, no audio device, nothing launched; frames run on a\n"
           "                        virtual clock as fast as the machine allows\n"
           "  --renderer KIND       what draws the window: auto (OpenGL, whatever drives it) or\n"
           "                        software (SDL's own renderer: a faster start and less memory\n"
           "                        where OpenGL is a software rasteriser such as llvmpipe, but\n"
           "                        heavy stages drawn on one core)\n"
           "  --frames N            quit after N frames\n"
           "  --clock EPOCH         wall clock at start, in seconds since 1970 (headless only)\n"
           "  --sibling-installed   answer that the sibling game is installed (headless only), which\n"
           "                        opens the last rows and the additional stages of the stage grid\n"
           "  --replay FILE         feed the input recorded in FILE (one JSON object per line)\n"
           "  --record FILE         write the input of this run to FILE in the replay format\n"
           "  --trace FILE          write what the game does to FILE, one JSON object per line\n"
           "  --screenshot F:FILE   save a PNG of frame F (repeatable)\n"
           "  --verbose             print the game's debug lines on stderr too (a normal run\n"
           "                        prints only warnings and errors; --trace keeps every line)\n"
           "  --version             print the version and exit\n"
           "  --help                print this help and exit\n"
           "\n"
           "LINK is a hand-over link such as pomu-plus://clear/3+4+12: the stages it names are\n"
           "recorded as cleared; pomu-plus://stage/ID opens a player's stage, and\n"
           "pomu-plus://replay/... plays a shared attempt again.\n";
}

// Walks the arguments once: flags are set in place, options with a value go through a table of
// setters, and any other word is taken as the link. The first problem ends the parse. --help and
// --version do not, so "--help --nosuch" is still an error. Rules between options wait until after
// the loop, which makes the order on the command line irrelevant.
ParsedOptions parseProgramOptions(const std::vector<std::string>& args) {
    ParsedOptions parsed;
    ProgramOptions& o = parsed.options;
    // Returns a copy of parsed, which still holds the options read before the problem, so callers
    // must ask ok() before using them.
    auto fail = [&parsed](const std::string& message) {
        parsed.error = message;
        return parsed;
    };

    // Options with a value; each checks its value and returns "" or a message.
    using Setter = std::function<std::string(const std::string&)>;
    // The setters write through the reference o, so the table must not outlive this call. Their
    // return type is deduced, so all returns of one lambda must have the same type; hence
    // std::string() and not "" for success.
    const std::map<std::string, Setter> valued = {
        {"--data-dir", [&](const std::string& v) {
             // Storing before checking does no harm, because a message ends the parse. An empty
             // value is refused since runProgram reads "" as option not given: "--data-dir=" would
             // otherwise quietly select the default folder.
             o.dataDir = v;
             return v.empty() ? std::string("needs a directory") : std::string();
         }},
        {"--settings", [&](const std::string& v) {
             o.settingsFile = v;
             return v.empty() ? std::string("needs a file") : std::string();
         }},
        {"--server", [&](const std::string& v) {
             o.server = v;
             return v.empty() ? std::string("needs a URL") : std::string();
         }},
        {"--language", [&](const std::string& v) {
             o.language = v;
             return isLanguageCode(v) ? std::string() : "'" + v + "' is not a language code";
         }},
        {"--size", [&](const std::string& v) {
             // Splits at the first x: "640x1136" gives 640 and 1136, while "640x11x6" leaves
             // "11x6", which wholeNumber refuses. Without an x both sides stay empty, so the npos
             // position is never used in substr.
             const size_t x = v.find('x');
             auto w = x == std::string::npos ? std::nullopt : wholeNumber(v.substr(0, x), 1, kMaxFrameSide);
             auto h = x == std::string::npos ? std::nullopt : wholeNumber(v.substr(x + 1), 1, kMaxFrameSide);
             // The 8192 in this message is typed out and has to follow kMaxFrameSide.
             if (!w || !h) return "'" + v + "' is not WxH with sides from 1 to 8192";
             // Both sides are set together and are at least 1, so createPlatform can take a width
             // of 0 to mean that no --size was given.
             o.width = static_cast<int>(*w);
             o.height = static_cast<int>(*h);
             return std::string();
         }},
        {"--stage", [&](const std::string& v) {
             // The minimum of 1 keeps 0 free for "no stage asked for", which the check against
             // --edit relies on. The upper bound has to fit an int for the cast below.
             auto n = wholeNumber(v, 1, kHighestStageNumber);
             if (!n) return "'" + v + "' is not a stage number (1 or more)";
             o.stage = static_cast<int>(*n);
             return std::string();
         }},
        {"--renderer", [&](const std::string& v) {
             static const std::map<std::string, engine::WindowRenderer> kinds = {
                 {"auto", engine::WindowRenderer::Accelerated},
                 {"software", engine::WindowRenderer::Software}};
             auto kind = kinds.find(v);
             if (kind == kinds.end()) return "'" + v + "' is not auto or software";
             o.renderer = kind->second;
             // Needed because "auto" equals the default value: the renderer alone cannot show
             // whether the option was written, and the --headless check below has to know.
             o.rendererGiven = true;
             return std::string();
         }},
        {"--frames", [&](const std::string& v) {
             // The bound is that of long long, the type wholeNumber reads, so the cast to uint64_t
             // loses nothing. With 1, atFrameStart already ends the game in the hook of frame 0,
             // as 0 + 1 >= 1.
             auto n = wholeNumber(v, 1, std::numeric_limits<long long>::max());
             if (!n) return "'" + v + "' is not a number of frames (1 or more)";
             o.frames = static_cast<uint64_t>(*n);
             return std::string();
         }},
        {"--clock", [&](const std::string& v) {
             auto t = numberWithin(v, 0, kLatestClock);
             if (!t) return "'" + v + "' is not a time in seconds since 1970 (0 to 253402300799)";
             // 0 is an accepted time, so only the empty optional means that no clock was given.
             o.clock = *t;
             return std::string();
         }},
        {"--edit", [&](const std::string& v) {
             o.editFile = v;
             return v.empty() ? std::string("needs a file") : std::string();
         }},
        {"--replay", [&](const std::string& v) {
             o.replayFile = v;
             return v.empty() ? std::string("needs a file") : std::string();
         }},
        {"--record", [&](const std::string& v) {
             o.recordFile = v;
             return v.empty() ? std::string("needs a file") : std::string();
         }},
        {"--trace", [&](const std::string& v) {
             o.traceFile = v;
             return v.empty() ? std::string("needs a file") : std::string();
         }},
        {"--screenshot", [&](const std::string& v) {
             const size_t colon = v.find(':');
             auto frame = colon == std::string::npos
                              ? std::nullopt
                              : wholeNumber(v.substr(0, colon), 0, std::numeric_limits<long long>::max());
             // A missing colon leaves frame empty, so the test stops before colon + 1 could wrap
             // round to 0. The second half refuses "12:", which names no file.
             if (!frame || colon + 1 >= v.size()) return "'" + v + "' is not FRAME:FILE";
             // Split at the first colon, so "12:a:b.png" saves frame 12 as "a:b.png". Requests add
             // up, whereas repeating another valued option replaces its earlier value.
             o.screenshots.push_back({static_cast<uint64_t>(*frame), v.substr(colon + 1)});
             return std::string();
         }},
    };

    for (size_t i = 0; i < args.size(); ++i) {
        // A copy, because the part from '=' on is cut off below while the unknown option message
        // still quotes args[i] whole.
        std::string arg = args[i];
        if (arg == "--help" || arg == "-h") {
            o.help = true;
        } else if (arg == "--version") {
            o.version = true;
        } else if (arg == "--headless") {
            o.headless = true;
        } else if (arg == "--sibling-installed") {
            o.siblingInstalled = true;
        } else if (arg == "--verbose") {
            // Flags match only as whole words. "--headless=1" falls through to the branch below
            // and, not being in the table, is reported as an unknown option.
            o.verbose = true;
        } else if (arg.rfind("--", 0) == 0) {
            std::string value;
            bool hasValue = false;
            // Only the first '=' separates, so "--trace=a=b.txt" gives the value "a=b.txt".
            const size_t equals = arg.find('=');
            if (equals != std::string::npos) {
                value = arg.substr(equals + 1);
                arg = arg.substr(0, equals);
                // Kept apart from value so that "--trace=" counts as an empty value, which the
                // setter refuses, and does not swallow the next argument.
                hasValue = true;
            }
            auto it = valued.find(arg);
            if (it == valued.end()) return fail("unknown option " + args[i]);
            if (!hasValue) {
                if (i + 1 >= args.size()) return fail(arg + " needs a value");
                // The next argument is taken whatever it looks like: after "--trace --headless"
                // the trace file is named "--headless" and the flag is not set.
                value = args[++i];
            }
            const std::string why = it->second(value);
            if (!why.empty()) return fail(arg + ": " + why);
        } else if (o.link.empty()) {
            if (std::string problem = handOverLinkProblem(arg); !problem.empty())
                return fail(engine::logExcerpt(arg, kShownLinkBytes) + " is not a hand-over link: " + problem);
            o.link = arg;
            // Both link functions have to agree: a link reported without a problem must yield a
            // text, since the result is dereferenced at once.
            o.linkText = *handOverTextOfLink(arg);
        } else {
            return fail("only one link can be handed over (got " + engine::logExcerpt(o.link, kShownLinkBytes) +
                        " and " + engine::logExcerpt(arg, kShownLinkBytes) + ")");
        }
    }
    if (!o.editFile.empty() && o.stage > 0) return fail("--edit and --stage cannot both open the first screen");
    // createPlatform reads the clock and the sibling answer only for a headless run, and the
    // renderer only for a window. Without these refusals the option would be ignored without a
    // word.
    if (o.clock && !o.headless) return fail("--clock needs --headless (a window runs on the real clock)");
    if (o.rendererGiven && o.headless) return fail("--renderer is for a window (--headless draws in software)");
    if (o.siblingInstalled && !o.headless)
        return fail("--sibling-installed needs --headless (a window asks the system whether it is installed)");
    return parsed;
}
