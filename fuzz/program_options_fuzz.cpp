// Program options: the input split at zero bytes is a command line; it parses
// or gives a message, and every hand-over link is read without fault.

#include <vector>

#include "FuzzSupport.h"
#include "ProgramOptions.h"
#include "text/HandOver.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fuzz::quietLog();
    const std::vector<std::string> args = fuzz::arguments(data, size);
    const ParsedOptions parsed = parseProgramOptions(args);
    if (parsed.ok() && !parsed.options.link.empty()) {
        (void)handOverTextOfLink(parsed.options.link);
    }
    for (const std::string& arg : args) {
        (void)handOverTextOfLink(arg);
        (void)handOverLinkProblem(arg);
        if (std::optional<std::string> link = linkOfFragment(arg)) (void)handOverLinkProblem(*link);
    }
    return 0;
}
