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
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "engine/platform/Platform.h"
#include "engine/scene/Canvas.h"
#include "engine/scene/Director.h"
#include "engine/scene/Node.h"
#include "fixtures/BenchStage.h"
#include "screens/game/HeadlessGame.h"

namespace {

using namespace engine;
using Clock = std::chrono::steady_clock;

constexpr int kWidth = 640, kHeight = 1136;

/// The first frame at which the heaviest stage is at its fullest: every ball
/// on the field and below its top part, the trails at full length.
int fullestFrame() {
    constexpr int kTrailFrames = 54, kTopMargin = 80;
    HeadlessGame game(benchstage::gameOptions(true));
    auto layer = game.openDocument(1, benchstage::heaviestDocument());
    if (!layer || !game.chooseSize(benchstage::kSizeTag)) return 0;
    for (int frame = 0; frame < 600; ++frame) {
        bool inside = !layer->balls().empty();
        for (const BallSpritePtr& ball : layer->balls())
            inside = inside && ball->position().y > 0 && ball->position().y < kHeight - kTopMargin;
        if (frame >= kTrailFrames && inside) return frame;
        game.step();
    }
    return 0;
}

/// One drawing call of the scene, as the canvas received it.
struct QuadRecord {
    const Texture* texture = nullptr;  // nullptr: an untextured fill
    Rect source;
    Size size;
    Affine toWorld;
    Color4 tint;
    bool flipX = false, flipY = false;
};

/// A canvas that only remembers what it is asked to draw.
class RecordingCanvas final : public Canvas {
public:
    explicit RecordingCanvas(Size pixels) : pixels_(pixels) {}
    void drawTexture(const Texture& texture, Rect source, Size quadSize, const Affine& toWorld, Color4 tint,
                     bool flipX, bool flipY) override {
        quads.push_back({&texture, source, quadSize, toWorld, tint, flipX, flipY});
    }
    void fillRect(Size size, const Affine& toWorld, Color4 color) override {
        quads.push_back({nullptr, {}, size, toWorld, color, false, false});
    }
    void pushClip(Rect) override { ++clips; }
    void popClip() override {}
    void clear(Color4) override {}
    Size pixelSize() const override { return pixels_; }

    std::vector<QuadRecord> quads;
    int clips = 0;

private:
    Size pixels_;
};

/// The floor: the recorded quads as one vertex array per texture, one
/// SDL_RenderGeometry call each (fills first, as one untextured batch).
class RawBatches {
public:
    RawBatches(SDL_Renderer* renderer, const std::vector<QuadRecord>& quads, Size world, Size pixels)
        : renderer_(renderer), quads_(quads), sx_(pixels.width / world.width), sy_(pixels.height / world.height),
          height_(pixels.height) {
        batches_.emplace_back();  // slot 0: fills
        std::map<const Texture*, size_t> slots;
        for (const QuadRecord& q : quads_) {
            if (!q.texture || slots.count(q.texture)) continue;
            slots[q.texture] = batches_.size();
            Batch batch;
            batch.texture = SDL_CreateTexture(renderer_, SDL_PIXELFORMAT_RGBA32, SDL_TEXTUREACCESS_STATIC,
                                              q.texture->width(), q.texture->height());
            SDL_UpdateTexture(batch.texture, nullptr, q.texture->pixels().data(), q.texture->width() * 4);
            SDL_SetTextureBlendMode(batch.texture, SDL_BLENDMODE_BLEND);
            SDL_SetTextureScaleMode(batch.texture, SDL_ScaleModeLinear);
            batches_.push_back(std::move(batch));
        }
        for (const QuadRecord& q : quads_) slotOf_.push_back(q.texture ? slots[q.texture] : 0);
    }
    ~RawBatches() {
        for (Batch& b : batches_)
            if (b.texture) SDL_DestroyTexture(b.texture);
    }

    /// Builds this frame's vertex arrays and draws them.
    void draw() {
        for (Batch& b : batches_) b.vertices.clear(), b.indices.clear();
        for (size_t i = 0; i < quads_.size(); ++i) append(batches_[slotOf_[i]], quads_[i]);
        for (Batch& b : batches_)
            if (!b.vertices.empty())
                SDL_RenderGeometry(renderer_, b.texture, b.vertices.data(), int(b.vertices.size()), b.indices.data(),
                                   int(b.indices.size()));
    }

    size_t textureCount() const { return batches_.size() - 1; }

private:
    struct Batch {
        SDL_Texture* texture = nullptr;
        std::vector<SDL_Vertex> vertices;
        std::vector<int> indices;
    };

    void append(Batch& b, const QuadRecord& q) {
        const Vec2 corners[4] = {{0, 0}, {q.size.width, 0}, {q.size.width, q.size.height}, {0, q.size.height}};
        float u0 = 0, u1 = 0, vTop = 0, vBottom = 0;
        if (q.texture) {
            float tw = float(q.texture->width()), th = float(q.texture->height());
            u0 = q.source.minX() / tw, u1 = q.source.maxX() / tw;
            vTop = q.source.minY() / th, vBottom = q.source.maxY() / th;
            if (q.flipX) std::swap(u0, u1);
            if (q.flipY) std::swap(vTop, vBottom);
        }
        const SDL_FPoint uv[4] = {{u0, vBottom}, {u1, vBottom}, {u1, vTop}, {u0, vTop}};
        const SDL_Color color{q.tint.r, q.tint.g, q.tint.b, q.tint.a};
        const int first = int(b.vertices.size());
        for (int i = 0; i < 4; ++i) {
            Vec2 w = q.toWorld.apply(corners[i]);
            b.vertices.push_back({{w.x * sx_, height_ - w.y * sy_}, color, uv[i]});
        }
        for (int k : {0, 1, 2, 0, 2, 3}) b.indices.push_back(first + k);
    }

    SDL_Renderer* renderer_;
    const std::vector<QuadRecord>& quads_;
    float sx_, sy_, height_;
    std::vector<Batch> batches_;
    std::vector<size_t> slotOf_;
};

/// How many runs of consecutive quads of one texture the drawing order has.
size_t textureRuns(const std::vector<QuadRecord>& quads) {
    size_t runs = 0;
    for (size_t i = 0; i < quads.size(); ++i)
        if (i == 0 || quads[i].texture != quads[i - 1].texture) ++runs;
    return runs;
}

/// The window the sdl platform opened (the only one of this program).
SDL_Window* platformWindow() {
    if (SDL_Window* gl = SDL_GL_GetCurrentWindow()) return gl;
    for (Uint32 id = 1; id < 16; ++id)
        if (SDL_Window* w = SDL_GetWindowFromID(id)) return w;
    return nullptr;
}

/// Waits for the renderer's queued work by reading one pixel back.
void finish(SDL_Renderer* renderer) {
    uint32_t pixel = 0;
    SDL_Rect one{0, 0, 1, 1};
    SDL_RenderReadPixels(renderer, &one, SDL_PIXELFORMAT_RGBA32, &pixel, 4);
    benchmark::DoNotOptimize(pixel);
}

double seconds(Clock::time_point from) { return std::chrono::duration<double>(Clock::now() - from).count(); }

/// The heaviest frame: 81 balls risen into view, their trails at full length.
/// `drop` also drops a ball into the middle 1.5 s before, so touched balls
/// fall with trails of another picture among the rising ones.
void drawFullField(benchmark::State& state, bool drop) {
    static const int fullest = fullestFrame();
    HeadlessGame game(benchstage::gameOptions(true));
    if (!fullest || !game.openDocument(1, benchstage::heaviestDocument()) ||
        !game.chooseSize(benchstage::kSizeTag)) {
        state.SkipWithError("the heaviest stage does not open or never fills the field");
        return;
    }
    if (drop) {
        constexpr int kFall = 90;  // the dropped ball meets the risen ones by then
        game.step(fullest - kFall - 1);
        game.press(320);
        game.step();
        game.lift(320);
        game.step(kFall);
    } else {
        game.step(fullest);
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

    RecordingCanvas recorder(canvas.pixelSize());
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
        finish(renderer);
    };
    auto drawFloor = [&] {
        SDL_SetRenderTarget(renderer, nullptr);
        SDL_SetRenderDrawColor(renderer, 0, 0, 0, 255);
        SDL_RenderClear(renderer);
        auto from = Clock::now();
        floor.draw();
        floorSubmit += seconds(from);
        SDL_RenderPresent(renderer);
        finish(renderer);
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
