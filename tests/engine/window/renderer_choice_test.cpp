// The window's renderer: auto keeps OpenGL unless it is a software
// rasteriser (or, on an X server without direct rendering, could only be
// one), gpu and software force their kind, and with each the frame shown
// last can be read back. SDL's offscreen video driver (OpenGL through EGL)
// stands in for a display, and a virtual X server (Xvfb) for an X display
// without a GPU.

#include <SDL.h>
#include <gtest/gtest.h>

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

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

/// A virtual X server of its own (Xvfb, which has no direct rendering), for
/// one test; not started when Xvfb is not installed.
class VirtualDisplay {
public:
    VirtualDisplay() {
        int ready[2];
        if (pipe(ready) != 0) return;
        pid_ = fork();
        if (pid_ == 0) {
            close(ready[0]);
            const std::string fd = std::to_string(ready[1]);
            execlp("Xvfb", "Xvfb", "-displayfd", fd.c_str(), "-screen", "0", "64x64x24", "-nolisten", "tcp",
                   static_cast<char*>(nullptr));
            _exit(127);
        }
        close(ready[1]);
        // Xvfb writes its display number once it accepts clients.
        char number[16] = {};
        const ssize_t got = pid_ > 0 ? read(ready[0], number, sizeof number - 1) : 0;
        close(ready[0]);
        if (got > 0) display_ = ":" + std::string(number, strcspn(number, "\n"));
    }
    ~VirtualDisplay() {
        if (pid_ <= 0) return;
        kill(pid_, SIGTERM);
        waitpid(pid_, nullptr, 0);
    }
    /// The display name (":N"), "" when none started.
    const std::string& name() const { return display_; }

private:
    pid_t pid_ = -1;
    std::string display_;
};

TEST(X11RendererChoice, AutoDrawsInSoftwareOnAnXServerWithoutDirectRenderingWithoutLoadingOpenGL) {
    VirtualDisplay display;
    if (display.name().empty()) GTEST_SKIP() << "Xvfb is not installed";
    const char* oldDisplay = std::getenv("DISPLAY");
    const std::string restore = oldDisplay ? oldDisplay : "";
    setenv("DISPLAY", display.name().c_str(), 1);
    setenv("SDL_VIDEODRIVER", "x11", 1);
    ASSERT_EQ(SDL_InitSubSystem(SDL_INIT_VIDEO), 0) << SDL_GetError();
    for (WindowRenderer kind : {WindowRenderer::Automatic, WindowRenderer::Accelerated}) {
        SDL_Window* window = SDL_CreateWindow("t", 0, 0, 8, 8, SDL_WINDOW_HIDDEN);
        ASSERT_NE(window, nullptr) << SDL_GetError();
        engine::ChosenRenderer chosen = engine::createWindowRenderer(window, kind);
        ASSERT_NE(chosen.renderer, nullptr);
        SDL_RendererInfo info{};
        SDL_GetRendererInfo(chosen.renderer, &info);
        if (kind == WindowRenderer::Automatic) {
            EXPECT_STREQ(info.name, "software");
            EXPECT_NE(chosen.note.find("no direct rendering"), std::string::npos) << chosen.note;
            // Decided before OpenGL was asked: the window was never made an OpenGL one.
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
