#pragma once
// Which of SDL's renderers draws a window.

namespace engine {

enum class WindowRenderer {
    /// The accelerated renderer, unless the only OpenGL there is a software
    /// rasteriser (llvmpipe, softpipe, swrast), or could only be one (an X
    /// server without direct rendering): then SDL's own software renderer,
    /// which draws the same pictures without loading or compiling shaders.
    Automatic,
    /// The accelerated renderer whatever drives it (software where there is none).
    Accelerated,
    /// SDL's own software renderer.
    Software,
};

}  // namespace engine
