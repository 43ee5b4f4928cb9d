// The heaviest game frame drawn in a browser page, beside its floor: the same
// quads drawn by SDL alone (one vertex array and one SDL_RenderGeometry call
// per texture), on the same canvas of the same page. page_bench.mjs opens the
// page in headless chromium and reads the result from the console.
//
// The frame is the real game's (the heaviest stage played headless to its
// fullest, as draw_bench plays it), drawn on the page's canvas by the
// browser's platform. Each animation frame draws it once, the engine and the
// floor taking turns frame by frame (so a busy moment of the machine falls on
// both alike), kFrames frames each after a warm-up. A frame's time runs from
// the clear to the read of one pixel after the present, which waits for the
// WebGL work, so the GPU's share is counted. The result is one console line
// of JSON: the median frame time of each, their ratio, and the counts of
// quads and textures.

#include <SDL.h>
#include <emscripten.h>

#include <algorithm>
#include <cstdio>
#include <memory>
#include <vector>

#include "engine/platform/Platform.h"
#include "fixtures/HeaviestFrame.h"

namespace {

using namespace engine;
using namespace heaviestframe;

constexpr int kWarmUpFrames = 30, kFrames = 300;

struct Bench {
    std::unique_ptr<HeadlessGame> game;
    ScenePtr scene;
    std::unique_ptr<Platform> window;
    SDL_Renderer* renderer = nullptr;
    std::unique_ptr<RecordingCanvas> recorder;
    std::unique_ptr<RawBatches> floor;
    int frame = 0;
    std::vector<double> engineTimes, floorTimes;
};

Bench bench;

void drawEngine() {
    Canvas& canvas = *bench.window->canvas();
    canvas.clear({0, 0, 0, 255});
    bench.scene->visit(canvas, Affine::identity());
    bench.window->present();
    finishDrawing(bench.renderer);
}

void drawFloor() {
    SDL_Texture* gameTarget = SDL_GetRenderTarget(bench.renderer);
    SDL_SetRenderTarget(bench.renderer, nullptr);
    SDL_SetRenderDrawColor(bench.renderer, 0, 0, 0, 255);
    SDL_RenderClear(bench.renderer);
    bench.floor->draw();
    SDL_RenderPresent(bench.renderer);
    finishDrawing(bench.renderer);
    SDL_SetRenderTarget(bench.renderer, gameTarget);
}

double median(std::vector<double> values) {
    std::sort(values.begin(), values.end());
    const size_t n = values.size();
    return n % 2 ? values[n / 2] : (values[n / 2 - 1] + values[n / 2]) / 2;
}

void report() {
    const double engineMs = median(bench.engineTimes), floorMs = median(bench.floorTimes);
    std::printf("{\"bench\":\"heaviest-frame\",\"engine_ms\":%.3f,\"floor_ms\":%.3f,\"ratio\":%.3f,"
                "\"quads\":%zu,\"textures\":%zu,\"frames\":%d}\n",
                engineMs, floorMs, engineMs / floorMs, bench.recorder->quads.size(), bench.floor->textureCount(),
                kFrames);
    std::fflush(stdout);
}

/// One animation frame: the engine's frame or the floor's, by turns.
void animationFrame() {
    const int frame = bench.frame++;
    if (frame >= kWarmUpFrames + 2 * kFrames) {
        emscripten_cancel_main_loop();
        report();
        return;
    }
    const bool engine = frame % 2 == 0;
    const double start = emscripten_get_now();
    (engine ? drawEngine : drawFloor)();
    if (frame >= kWarmUpFrames) (engine ? bench.engineTimes : bench.floorTimes).push_back(emscripten_get_now() - start);
}

void fail(const char* what) {
    std::printf("{\"bench\":\"heaviest-frame\",\"error\":\"%s\"}\n", what);
    std::fflush(stdout);
}

}  // namespace

int main() {
    bench.game = playToFullest(false);
    if (!bench.game) return fail("the heaviest stage does not open or never fills the field"), 1;
    bench.scene = Director::instance().runningSceneRef();
    if (!bench.scene) return fail("the game left its screen"), 1;

    bench.window = createBrowserPlatform("heaviest frame");
    SDL_Window* sdlWindow = bench.window ? platformWindow() : nullptr;
    bench.renderer = sdlWindow ? SDL_GetRenderer(sdlWindow) : nullptr;
    if (!bench.renderer) return fail("no canvas to draw on"), 1;
    const Size world = Director::instance().winSize();
    bench.window->setDesignSize(world);
    Canvas& canvas = *bench.window->canvas();
    if (canvas.pixelSize().width != kWidth || canvas.pixelSize().height != kHeight)
        return fail("the canvas is not 640 x 1136 pixels"), 1;

    bench.recorder = std::make_unique<RecordingCanvas>(canvas.pixelSize(), canvas.worldSize());
    bench.scene->visit(*bench.recorder, Affine::identity());
    if (bench.recorder->clips) return fail("the frame clips; the floor does not"), 1;
    bench.floor = std::make_unique<RawBatches>(bench.renderer, bench.recorder->quads, world, canvas.pixelSize());
    emscripten_set_main_loop(animationFrame, 0, 0);
    return 0;
}
