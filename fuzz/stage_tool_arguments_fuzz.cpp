// The stage tool's sim arguments: the input split at zero bytes is the command
// line after "sim"; it reads or gives a message, and what it reads is in range.

#include <algorithm>
#include <cmath>
#include <vector>

#include "FuzzSupport.h"
#include "Verbs.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fuzz::quietLog();
    const std::vector<std::string> args = fuzz::arguments(data, size);
    for (const std::string& arg : args) {
        if (std::optional<double> n = parseNumber(arg)) fuzz::require(std::isfinite(*n), "numbers are finite");
    }
    SimArguments parsed;
    const std::string why = parseSimArguments(args, parsed);
    if (why.empty()) {
        const SimulationRequest& r = parsed.request;
        fuzz::require(r.sizeTag >= 0 && r.sizeTag <= 2, "--size is 0, 1 or 2");
        fuzz::require(r.x >= 0 && r.x <= kFieldWidth, "--x is on the field");
        fuzz::require(r.at >= 0 && r.at <= kLongestAttempt, "--at is within a day");
        fuzz::require(r.limit > 0 && r.limit <= kLongestAttempt, "--limit is within a day");
        fuzz::require(std::find(args.begin(), args.end(), parsed.stage) != args.end(), "the stage is an argument");
    }
    return 0;
}
