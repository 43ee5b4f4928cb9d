// pomu-stages: the stage tool. Checks, converts and plays stages with the
// game's own code, headless.

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "Verbs.h"

namespace {

// The first argument picks a verb, and the arguments after it go unparsed to that verb's function,
// whose return value becomes the exit status. A new verb needs both a line in this text and a
// branch in main.
constexpr const char* kUsage =
    "usage: pomu-stages check FILE...\n"
    "       pomu-stages canon FILE\n"
    "       pomu-stages convert FILE\n"
    "       pomu-stages sim STAGE --size TAG --x X --at T [--limit SECONDS]\n"
    "       pomu-stages solve STAGE... | --all [--jobs N] [--markdown FILE] [--json FILE] [--map FILE.png]\n"
    "       pomu-stages render STAGE --at T -o FILE.png [--size S] [--x X --drop-at T] [--strip N]\n"
    "       pomu-stages soak [--attempts N] [--limit SECONDS] [--rss-tolerance KIB]\n"
    "       pomu-stages publish DIR OUT [--unclearable] [--jobs N] [--x-step UNITS] [--at-step SECONDS]\n"
    "FILE is a level file (.csv) or a stage document (.json); STAGE is a built-in\n"
    "stage number or such a file.\n";

}  // namespace

int main(int argc, char** argv) {
    // Must come before argv[1] and argv + 2 are used below.
    if (argc < 2) {
        std::fputs(kUsage, stderr);
        return 2;
    }
    std::string verb = argv[1];
    // Drops the program name and the verb: "check a.csv b.json" has argc 4 and leaves two
    // arguments; a verb alone leaves an empty list.
    std::vector<std::string> args(argv + 2, argv + argc);
    if (verb == "check") return runCheck(args);
    if (verb == "canon") return runCanon(args);
    if (verb == "convert") return runConvert(args);
    if (verb == "sim") return runSim(args);
    if (verb == "solve") return runSolve(args);
    if (verb == "render") return runRender(args);
    if (verb == "soak") return runSoak(args);
    if (verb == "publish") return runPublish(args);
    // Help that was asked for goes to stdout with status 0; a missing or unknown verb gets the
    // same text on stderr with status 2.
    if (verb == "--help" || verb == "-h" || verb == "help") {
        std::fputs(kUsage, stdout);
        return 0;
    }
    std::fprintf(stderr, "pomu-stages: unknown verb \"%s\"\n%s", verb.c_str(), kUsage);
    return 2;
}
