// The frame loop every platform but the browser's runs.

#include "engine/platform/Platform.h"

namespace engine {

void Platform::runFrameLoop(const FrameLoop& loop) {
    while (loop.step()) waitForNextFrame(loop.interval());
}

}  // namespace engine
