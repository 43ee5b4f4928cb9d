#include "PageMotion.h"

#include <emscripten.h>

#include "engine/base/Log.h"
#include "services/Motion.h"

namespace {

// The media query, made once and then read.
EM_JS(bool, reducedMotionAsked, (), {
    if (!Module.pomuMotionQuery) Module.pomuMotionQuery = window.matchMedia("(prefers-reduced-motion: reduce)");
    return Module.pomuMotionQuery.matches;
});

}  // namespace

void followMotionPreference() {
    // What the browser said last (the player may ask for less motion on the
    // settings screen too, which this leaves alone).
    static bool asked = false;
    const bool reduced = reducedMotionAsked();
    if (reduced == asked) return;
    asked = reduced;
    Motion::setReduced(reduced);
    engine::logLine(reduced ? "the browser asks for less motion: no flashing, slower glows"
                            : "the browser asks for motion as usual");
}
