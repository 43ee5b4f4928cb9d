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
    const bool reduced = reducedMotionAsked();
    if (reduced == Motion::reduced()) return;
    Motion::setReduced(reduced);
    engine::logLine(reduced ? "the browser asks for less motion: no flashing, slower glows"
                            : "the browser asks for motion as usual");
}
