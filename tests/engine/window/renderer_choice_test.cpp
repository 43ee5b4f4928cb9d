// The window's renderer: auto keeps OpenGL unless it is a software
// rasteriser, gpu and software force their kind, and with each the frame
// shown last can be read back. SDL's offscreen video driver (OpenGL through
// EGL) stands in for a display.

#include <SDL.h>
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>

#include "engine/audio/Audio.h"
#include "engine/platform/Platform.h"
#include "engine/platform/sdl/RendererChoice.h"
#include "engine/scene/Canvas.h"

namespace pomutest {
namespace {

using engine::WindowRenderer;

TEST(RendererChoice, SoftwareRasterisersAreToldByTheirName) {
    struct Case {
        const char* name;
        bool software;
    };
    for (const Case& c : {Case{"llvmpipe (LLVM 15.0.6, 256 bits)", true}, Case{"softpipe", true},
                          Case{"Mesa DRI swrast", true}, Case{"LLVMpipe", true},
                          Case{"AMD Radeon RX 6600 (navi23, LLVM 15.0.6, DRM 3.49, 6.1.0-13-amd64)", false},
                          Case{"NVIDIA GeForce GTX 1650/PCIe/SSE2", false},
                          Case{"Mesa Intel(R) UHD Graphics 620 (KBL GT2)", false}, Case{"", false}})
        EXPECT_EQ(engine::isSoftwareRasteriser(c.name), c.software) << c.name;
}

class WindowRendererTest : public ::testing::Test {
protected:
    void SetUp() override {
        setenv("SDL_VIDEODRIVER", "offscreen", 1);
        setenv("SDL_AUDIODRIVER", "dummy", 1);
        if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) GTEST_SKIP() << "no offscreen video: " << SDL_GetError();
    }
    void TearDown() override { SDL_QuitSubSystem(SDL_INIT_VIDEO); }

    /// The SDL name of the renderer `wanted` makes ("" when none is made), and
    /// the GL_RENDERER of the accelerated one when it is OpenGL.
    static std::string made(WindowRenderer wanted, std::string* glName = nullptr) {
        SDL_Window* window = SDL_CreateWindow("t", 0, 0, 8, 8, SDL_WINDOW_HIDDEN);
        if (!window) return "";
        engine::ChosenRenderer chosen = engine::createWindowRenderer(window, wanted);
        std::string name;
        SDL_RendererInfo info{};
        if (chosen.renderer && SDL_GetRendererInfo(chosen.renderer, &info) == 0) name = info.name;
        if (glName && name.rfind("opengl", 0) == 0) {
            using GetString = const unsigned char* (*)(unsigned);
            auto getString = reinterpret_cast<GetString>(SDL_GL_GetProcAddress("glGetString"));
            const unsigned char* gl = getString ? getString(0x1F01) : nullptr;
            *glName = gl ? reinterpret_cast<const char*>(gl) : "";
        }
        if (chosen.renderer) SDL_DestroyRenderer(chosen.renderer);
        SDL_DestroyWindow(window);
        return name;
    }
};

TEST_F(WindowRendererTest, AutoDrawsInSoftwareExactlyWhenOpenGLIsASoftwareRasteriser) {
    EXPECT_EQ(made(WindowRenderer::Software), "software");
    std::string gl;
    const std::string accelerated = made(WindowRenderer::Accelerated, &gl);
    if (accelerated == "software") GTEST_SKIP() << "no accelerated renderer on this machine";
    const std::string automatic = made(WindowRenderer::Automatic);
    if (engine::isSoftwareRasteriser(gl)) {
        EXPECT_EQ(automatic, "software") << gl;
    } else {
        EXPECT_EQ(automatic, accelerated) << gl;
    }
}

TEST_F(WindowRendererTest, EachRendererKeepsTheFrameShownForReadingBack) {
    constexpr int kW = 30, kH = 20;
    for (WindowRenderer kind : {WindowRenderer::Software, WindowRenderer::Accelerated, WindowRenderer::Automatic}) {
        engine::SdlPlatformOptions options;
        options.frame = {kW, kH};
        options.renderer = kind;
        std::unique_ptr<engine::Platform> platform = engine::createSdlPlatform(options);
        ASSERT_TRUE(platform) << int(kind);
        platform->setDesignSize({kW, kH});
        engine::Canvas* canvas = platform->canvas();
        for (uint8_t green : {uint8_t(255), uint8_t(40)}) {
            canvas->clear({0, green, 0, 255});
            canvas->fillRect({10, 10}, engine::Affine(), {255, 0, 0, 255});  // lower left corner
            platform->present();
            const std::vector<uint8_t> frame = platform->readFrame();
            ASSERT_EQ(frame.size(), size_t(kW) * kH * 4);
            const uint8_t* topLeft = &frame[0];
            const uint8_t* bottomLeft = &frame[(size_t(kH - 1) * kW) * 4];
            EXPECT_EQ(topLeft[1], green) << int(kind);
            EXPECT_EQ(bottomLeft[0], 255) << int(kind);
            EXPECT_EQ(bottomLeft[1], 0) << int(kind);
        }
        platform.reset();
        engine::setAudio(engine::createSilentAudio());
    }
}

}  // namespace
}  // namespace pomutest
