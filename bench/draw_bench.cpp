// Drawing the heaviest game frame through the sdl backend's renderer, beside
// the floor of what SDL itself can do with the same quads.
//
// The frame is the real game: the heaviest stage (81 balls, one in every cell
// of the 9 × 9 grid, bench/fixtures) played headless until every ball is on
// the field with its full trail (54 fading pictures each), then frozen. Each
// iteration draws it twice into the same window, with the renderer the game
// opens by default (createSdlPlatform, the accelerated one; "software:0") or
// with SDL's software renderer ("software:1", --renderer software):
//   engine: clear, visit the scene onto the window canvas, present;
//   floor:  the same quads (same textures, corners, colours and alpha),
//           written into one vertex array per texture and drawn with one
//           SDL_RenderGeometry call per texture, then presented.
// Both end with a read of one pixel, so the GPU's work is counted. The time
// reported is the engine's; "floor_ms" and "ratio" (engine / floor) come from
// the same iterations. "engine_submit_ms" and "floor_submit_ms" are the parts
// spent handing the frame to SDL (the scene visit, or building the arrays),
// "runs" the runs of consecutive quads of one texture in the scene's drawing
// order (the draw calls of batching without joining runs) and "textures" the
// floor's draw calls.
//
// Run under a virtual display: xvfb-run -a -s "-screen 0 720x1280x24" draw_bench
// With DRAW_BENCH_FRAMES=PREFIX set, each scene's engine frame is also saved as
// PREFIXfull-field.png and PREFIXafter-drop.png (to compare pictures).

#include <SDL.h>
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "engine/platform/Platform.h"
#include "engine/scene/Canvas.h"
#include "engine/scene/Director.h"
#include "engine/scene/Node.h"
#include "fixtures/HeaviestFrame.h"

namespace {

using namespace engine;
using namespace heaviestframe;
using Clock = std::chrono::steady_clock;

double seconds(Clock::time_point from) { return std::chrono::duration<double>(Clock::now() - from).count(); }

/// Draws the heaviest frame (see playToFullest) through the engine and as raw batches.
void drawFullField(benchmark::State& state, bool drop) {
    std::unique_ptr<HeadlessGame> game = playToFullest(drop);
    if (!game) {
        state.SkipWithError("the heaviest stage does not open or never fills the field");
        return;
    }
    ScenePtr scene = Director::instance().runningSceneRef();
    if (!scene) {
        state.SkipWithError("the game left its screen");
        return;
    }

    SdlPlatformOptions windowOptions;
    windowOptions.title = "draw_bench";
    windowOptions.frame = {kWidth, kHeight};
    if (state.range(0) != 0) windowOptions.renderer = WindowRenderer::Software;
    windowOptions.keepsFrames = std::getenv("DRAW_BENCH_FRAMES") != nullptr;
    std::unique_ptr<Platform> window = createSdlPlatform(windowOptions);
    SDL_Window* sdlWindow = window ? platformWindow() : nullptr;
    SDL_Renderer* renderer = sdlWindow ? SDL_GetRenderer(sdlWindow) : nullptr;
    if (!renderer) {
        state.SkipWithError("no window (run under xvfb-run)");
        return;
    }
    const Size world = Director::instance().winSize();
    window->setDesignSize(world);
    Canvas& canvas = *window->canvas();

    RecordingCanvas recorder(canvas.pixelSize(), canvas.worldSize());
    scene->visit(recorder, Affine::identity());
    if (recorder.clips) {
        state.SkipWithError("the frame clips; the floor does not");
        return;
    }
    RawBatches floor(renderer, recorder.quads, world, canvas.pixelSize());
    SDL_Texture* gameTarget = SDL_GetRenderTarget(renderer);

    double engineSubmit = 0, floorSubmit = 0;
    auto drawEngine = [&] {
        canvas.clear({0, 0, 0, 255});
        auto from = Clock::now();
        scene->visit(canvas, Affine::identity());
        engineSubmit += seconds(from);
        window->present();
        finishDrawing(renderer);
    };
    auto drawFloor = [&] {
        SDL_SetRenderTarget(renderer, nullptr);
        SDL_SetRenderDrawColor(renderer, 0, 0, 0, 255);
        SDL_RenderClear(renderer);
        auto from = Clock::now();
        floor.draw();
        floorSubmit += seconds(from);
        SDL_RenderPresent(renderer);
        finishDrawing(renderer);
        SDL_SetRenderTarget(renderer, gameTarget);
    };
    // Warm up: textures decoded and uploaded, labels rendered.
    drawEngine();
    drawFloor();

    if (const char* prefix = std::getenv("DRAW_BENCH_FRAMES")) {
        drawEngine();
        savePng(std::string(prefix) + (drop ? "after-drop.png" : "full-field.png"), kWidth, kHeight,
                window->readFrame());
    }
    double engineTime = 0, floorTime = 0;
    engineSubmit = floorSubmit = 0;
    for (auto _ : state) {
        auto start = Clock::now();
        drawFloor();
        floorTime += seconds(start);
        start = Clock::now();
        drawEngine();
        double t = seconds(start);
        engineTime += t;
        state.SetIterationTime(t);
    }
    SDL_RendererInfo info{};
    SDL_GetRendererInfo(renderer, &info);
    state.SetLabel(std::string("renderer ") + info.name);
    const double n = double(state.iterations());
    state.counters["quads"] = double(recorder.quads.size());
    state.counters["textures"] = double(floor.textureCount());
    state.counters["runs"] = double(textureRuns(recorder.quads));
    state.counters["floor_ms"] = floorTime / n * 1e3;
    state.counters["engine_ms"] = engineTime / n * 1e3;
    state.counters["ratio"] = engineTime / floorTime;
    state.counters["engine_submit_ms"] = engineSubmit / n * 1e3;
    state.counters["floor_submit_ms"] = floorSubmit / n * 1e3;
}

void BM_DrawFullField(benchmark::State& state) { drawFullField(state, false); }
// Five repetitions: the medians stand against the noise of a shared machine.
BENCHMARK(BM_DrawFullField)->ArgName("software")->Arg(0)->Arg(1)->UseManualTime()->Unit(benchmark::kMillisecond)
    ->MinTime(1.0)->Repetitions(5);

void BM_DrawFullFieldAfterDrop(benchmark::State& state) { drawFullField(state, true); }
BENCHMARK(BM_DrawFullFieldAfterDrop)->ArgName("software")->Arg(0)->Arg(1)->UseManualTime()
    ->Unit(benchmark::kMillisecond)->MinTime(1.0)->Repetitions(5);

}  // namespace
