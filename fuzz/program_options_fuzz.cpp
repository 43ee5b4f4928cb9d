// Program options: the input split at zero bytes is a command line; it parses
// or gives a message, and every hand-over link is read without fault.

#include <vector>

#include "FuzzSupport.h"
#include "ProgramOptions.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fuzz::quietLog();
    const std::string input = fuzz::text(data, size);
    std::vector<std::string> args;
    size_t start = 0;
    for (size_t i = 0; i <= input.size(); ++i) {
        if (i == input.size() || input[i] == '\0') {
            args.push_back(input.substr(start, i - start));
            start = i + 1;
        }
    }
    const ParsedOptions parsed = parseProgramOptions(args);
    if (parsed.ok() && !parsed.options.link.empty()) {
        (void)handOverTextOfLink(parsed.options.link);
    }
    for (const std::string& arg : args) (void)handOverTextOfLink(arg);
    return 0;
}
