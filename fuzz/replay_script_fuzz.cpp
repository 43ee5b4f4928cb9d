// Replay files: any text gives events or one message; every accepted touch
// lies at a finite place, and the lines written for the events read back to
// events of the same frames and kinds whose lines are the same again.
//
// Written lines are compared as text rather than the events themselves: the
// JSON writer turns bytes of a link that are not UTF-8 into U+FFFD, so such a
// link changes once on its first trip and then stays as it is.

#include <cmath>

#include "FuzzSupport.h"
#include "ReplayScript.h"

namespace {

std::string written(const ReplayScript& script) {
    std::string text;
    for (const ReplayEvent& event : script.events) text += replayLine(event) + "\n";
    return text;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fuzz::quietLog();
    const ReplayScript script = parseReplay(fuzz::text(data, size), "fuzz");
    if (!script.ok()) {
        fuzz::require(script.error.rfind("fuzz:", 0) == 0, "a message names the replay");
        return 0;
    }
    for (const ReplayEvent& event : script.events) {
        if (event.kind != ReplayEvent::Kind::Touch) continue;
        fuzz::require(std::isfinite(event.location.x) && std::isfinite(event.location.y),
                      "an accepted touch lies at a finite place");
    }
    const std::string once = written(script);
    const ReplayScript again = parseReplay(once, "again");
    fuzz::require(again.ok(), "written replay lines read back");
    fuzz::require(again.events.size() == script.events.size(), "written replay lines hold every event");
    for (size_t i = 0; i < again.events.size(); ++i) {
        fuzz::require(again.events[i].frame == script.events[i].frame &&
                          again.events[i].kind == script.events[i].kind,
                      "written replay lines keep frames and kinds");
    }
    fuzz::require(written(again) == once, "written replay lines are a fixed point");
    return 0;
}
