#pragma once
// Which of SDL's renderers draws a window.

namespace engine {

enum class WindowRenderer {
    /// The accelerated renderer whatever drives it (SDL's software renderer
    /// where there is none). On a machine whose only OpenGL is a software
    /// rasteriser (llvmpipe) it starts slower and takes more memory than the
    /// software renderer, but draws a heavy frame on all cores.
    Accelerated,
    /// SDL's own software renderer: the fastest start and the least memory,
    /// every frame drawn on one core.
    Software,
};

}  // namespace engine
