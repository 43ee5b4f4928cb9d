// Replay files: any text gives events or one message; the lines written for
// the events read back to the same events.

#include "FuzzSupport.h"
#include "ReplayScript.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fuzz::quietLog();
    const ReplayScript script = parseReplay(fuzz::text(data, size), "fuzz");
    if (!script.ok()) {
        fuzz::require(script.error.rfind("fuzz:", 0) == 0, "a message names the replay");
        return 0;
    }
    std::string written;
    for (const ReplayEvent& event : script.events) written += replayLine(event) + "\n";
    const ReplayScript again = parseReplay(written, "again");
    fuzz::require(again.ok(), "written replay lines read back");
    fuzz::require(again.events == script.events, "written replay lines hold the same events");
    return 0;
}
