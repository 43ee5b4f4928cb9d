// The window's renderer: each kind makes its own, the software renderer
// without loading OpenGL, and with each the frame shown last can be read back
// when the window keeps its frames (an accelerated one that keeps none gives none).
// SDL's offscreen video driver (OpenGL through EGL) stands in for a display,
// and a virtual X server (Xvfb) for an X display without a GPU.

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
#include "support/VirtualDisplay.h"

namespace pomutest {
namespace {

using engine::WindowRenderer;

class WindowRendererTest : public ::testing::Test {
protected:
    void SetUp() override {
        setenv("SDL_VIDEODRIVER", "offscreen", 1);
        setenv("SDL_AUDIODRIVER", "dummy", 1);
        if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) GTEST_SKIP() << "no offscreen video: " << SDL_GetError();
    }
    void TearDown() override { SDL_QuitSubSystem(SDL_INIT_VIDEO); }

    /// The SDL name of the renderer `wanted` makes ("" when none is made).
    static std::string made(WindowRenderer wanted) {
        SDL_Window* window = SDL_CreateWindow("t", 0, 0, 8, 8, SDL_WINDOW_HIDDEN);
        if (!window) return "";
        engine::ChosenRenderer chosen = engine::createWindowRenderer(window, wanted);
        std::string name;
        SDL_RendererInfo info{};
        if (chosen.renderer && SDL_GetRendererInfo(chosen.renderer, &info) == 0) name = info.name;
        if (chosen.renderer) SDL_DestroyRenderer(chosen.renderer);
        SDL_DestroyWindow(window);
        return name;
    }
};

TEST_F(WindowRendererTest, EachKindMakesItsRenderer) {
    EXPECT_EQ(made(WindowRenderer::Software), "software");
    const std::string accelerated = made(WindowRenderer::Accelerated);
    if (accelerated == "software") GTEST_SKIP() << "no accelerated renderer on this machine";
    EXPECT_EQ(accelerated.rfind("opengl", 0), 0u) << accelerated;
}

TEST_F(WindowRendererTest, EachRendererKeepsTheFrameShownForReadingBackWhenAsked) {
    constexpr int kW = 30, kH = 20;
    struct Case {
        WindowRenderer kind;
        bool keepsFrames;
        bool readable;  // the software renderer's window pixels are always there
    };
    for (const Case& c : {Case{WindowRenderer::Software, true, true}, Case{WindowRenderer::Accelerated, true, true},
                          Case{WindowRenderer::Software, false, true}, Case{WindowRenderer::Accelerated, false, false}}) {
        const WindowRenderer kind = c.kind;
        SCOPED_TRACE(std::string(kind == WindowRenderer::Software ? "software" : "accelerated") +
                     (c.keepsFrames ? ", frames kept" : ", frames not kept"));
        engine::SdlPlatformOptions options;
        options.frame = {kW, kH};
        options.renderer = kind;
        options.keepsFrames = c.keepsFrames;
        std::unique_ptr<engine::Platform> platform = engine::createSdlPlatform(options);
        ASSERT_TRUE(platform) << int(kind);
        platform->setDesignSize({kW, kH});
        engine::Canvas* canvas = platform->canvas();
        for (uint8_t green : {uint8_t(255), uint8_t(40)}) {
            canvas->clear({0, green, 0, 255});
            canvas->fillRect({10, 10}, engine::Affine(), {255, 0, 0, 255});  // lower left corner
            platform->present();
            const std::vector<uint8_t> frame = platform->readFrame();
            if (!c.readable) {
                EXPECT_TRUE(frame.empty()) << "no frame to read, rather than whatever the window's buffer holds";
                continue;
            }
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

TEST(X11RendererChoice, TheSoftwareRendererLoadsNoOpenGL) {
    VirtualDisplay display;
    if (display.name().empty()) GTEST_SKIP() << "Xvfb is not installed";
    const char* oldDisplay = std::getenv("DISPLAY");
    const std::string restore = oldDisplay ? oldDisplay : "";
    setenv("DISPLAY", display.name().c_str(), 1);
    setenv("SDL_VIDEODRIVER", "x11", 1);
    ASSERT_EQ(SDL_InitSubSystem(SDL_INIT_VIDEO), 0) << SDL_GetError();
    for (WindowRenderer kind : {WindowRenderer::Software, WindowRenderer::Accelerated}) {
        SDL_Window* window = SDL_CreateWindow("t", 0, 0, 8, 8, SDL_WINDOW_HIDDEN);
        ASSERT_NE(window, nullptr) << SDL_GetError();
        engine::ChosenRenderer chosen = engine::createWindowRenderer(window, kind);
        ASSERT_NE(chosen.renderer, nullptr);
        SDL_RendererInfo info{};
        SDL_GetRendererInfo(chosen.renderer, &info);
        if (kind == WindowRenderer::Software) {
            EXPECT_STREQ(info.name, "software");
            EXPECT_EQ(chosen.note, "");
            // Its frames go through the X server's shared pixels: the window was never made an OpenGL one.
            EXPECT_EQ(SDL_GetWindowFlags(window) & SDL_WINDOW_OPENGL, 0u);
        } else if (std::strcmp(info.name, "software") != 0) {
            EXPECT_EQ(std::string(info.name).rfind("opengl", 0), 0u) << info.name;
        }
        SDL_DestroyRenderer(chosen.renderer);
        SDL_DestroyWindow(window);
    }
    SDL_QuitSubSystem(SDL_INIT_VIDEO);
    setenv("SDL_VIDEODRIVER", "offscreen", 1);
    if (oldDisplay) {
        setenv("DISPLAY", restore.c_str(), 1);
    } else {
        unsetenv("DISPLAY");
    }
}

}  // namespace
}  // namespace pomutest
