// One game frame without drawing on the heaviest stage at its fullest (81
// balls on the field, each with its trail at full length): the director's
// frame with the rules, the physics step, every timer and action, and the
// trail pictures coming and going. Beside it, the floor: a bare b2World
// stepping the same bodies with the same settings. Both are timed on this
// thread's CPU clock in the same iteration, so their ratio holds on a busy
// machine. Heap allocations are counted over the game's timed frames.

#include <benchmark/benchmark.h>

#include <atomic>
#include <cstdlib>
#include <new>

#include "fixtures/BenchStage.h"
#include "screens/game/BallTrails.h"

// ---- counting heap allocations ------------------------------------------------
// Every operator new of the program goes through here; the count is all the
// benchmark reads.

namespace {
std::atomic<uint64_t> gAllocations{0};

void* allocate(std::size_t size) {
    gAllocations.fetch_add(1, std::memory_order_relaxed);
    if (void* p = std::malloc(size ? size : 1)) return p;
    throw std::bad_alloc();
}

void* allocateAligned(std::size_t size, std::align_val_t align) {
    gAllocations.fetch_add(1, std::memory_order_relaxed);
    std::size_t a = static_cast<std::size_t>(align);
    if (void* p = std::aligned_alloc(a, (size + a - 1) / a * a)) return p;
    throw std::bad_alloc();
}
}  // namespace

void* operator new(std::size_t size) { return allocate(size); }
void* operator new[](std::size_t size) { return allocate(size); }
void* operator new(std::size_t size, const std::nothrow_t&) noexcept {
    try {
        return allocate(size);
    } catch (...) {
        return nullptr;
    }
}
void* operator new[](std::size_t size, const std::nothrow_t& tag) noexcept { return operator new(size, tag); }
void* operator new(std::size_t size, std::align_val_t align) { return allocateAligned(size, align); }
void* operator new[](std::size_t size, std::align_val_t align) { return allocateAligned(size, align); }
void operator delete(void* p) noexcept { std::free(p); }
void operator delete[](void* p) noexcept { std::free(p); }
void operator delete(void* p, std::size_t) noexcept { std::free(p); }
void operator delete[](void* p, std::size_t) noexcept { std::free(p); }
void operator delete(void* p, std::align_val_t) noexcept { std::free(p); }
void operator delete[](void* p, std::align_val_t) noexcept { std::free(p); }
void operator delete(void* p, std::size_t, std::align_val_t) noexcept { std::free(p); }
void operator delete[](void* p, std::size_t, std::align_val_t) noexcept { std::free(p); }

namespace {

using namespace benchstage;

/// The frames at which the heaviest stage is at its fullest, found by playing
/// it once: from the first frame with every ball above the bottom edge and the
/// trails at full length, to the last before a ball nears the top edge.
struct FullWindow {
    int from = 0, until = 0;
};

/// Trail pictures alive on the field.
int trailCount(const GameLayer& layer) { return int(BallTrails::of(*layer.fieldLayer())->size()); }

bool allInside(const GameLayer& layer, float low, float high) {
    for (const BallSpritePtr& ball : layer.balls()) {
        float y = ball->position().y;
        if (y <= low || y >= high) return false;
    }
    return !layer.balls().empty();
}

/// The game after the size choice, no drop (the ball stays in hand).
std::shared_ptr<GameLayer> openHeaviest(HeadlessGame& game) {
    auto layer = game.openDocument(1, heaviestDocument());
    if (!game.chooseSize(kSizeTag)) throw std::runtime_error("the size choice was refused");
    return layer;
}

FullWindow findFullWindow() {
    constexpr int kTrailFrames = 54;  // a trail picture lives 0.9 s
    constexpr float kTopMargin = 80;
    HeadlessGame game(gameOptions(true));
    auto layer = openHeaviest(game);
    FullWindow w;
    for (int frame = 0; frame < 600 && layer->attemptsFinished() == 0; ++frame) {
        const bool full = frame >= kTrailFrames && allInside(*layer, 0, rawstage::kTop - kTopMargin);
        if (full && !w.from) w.from = frame;
        if (!full && w.from) break;
        if (full) w.until = frame + 1;
        game.step();
    }
    if (!w.from) throw std::runtime_error("the heaviest stage never has every ball on the field");
    return w;
}

const FullWindow& fullWindow() {
    static const FullWindow w = findFullWindow();
    return w;
}

// Every iteration plays the full window once in the game and once in the bare
// world; setting either up to the window's start is not timed.
void BM_FrameWithoutDrawing(benchmark::State& state) {
    const FullWindow& w = fullWindow();
    const int frames = w.until - w.from;
    double gameSeconds = 0, rawSeconds = 0, largestDrift = 0;
    uint64_t allocations = 0, rawAllocations = 0;
    int trails = 0, balls = 0;
    HeadlessGame game(gameOptions(true));
    for (auto _ : state) {
        auto layer = openHeaviest(game);
        game.step(w.from);
        trails = trailCount(*layer);
        balls = int(layer->balls().size());
        uint64_t allocationsBefore = gAllocations.load();
        double start = threadSeconds();
        game.step(frames);
        const double windowSeconds = threadSeconds() - start;
        gameSeconds += windowSeconds;
        allocations += gAllocations.load() - allocationsBefore;

        rawstage::RawStageWorld raw(heaviestBalls(), kHeldSize);
        for (int i = 0; i < w.from; ++i) raw.step();
        allocationsBefore = gAllocations.load();
        start = threadSeconds();
        for (int i = 0; i < frames; ++i) raw.step();
        rawSeconds += threadSeconds() - start;
        rawAllocations += gAllocations.load() - allocationsBefore;
        largestDrift = std::max(largestDrift, drift(*layer, raw));
        state.SetIterationTime(windowSeconds);  // the reported time: the game's window
    }
    const double n = double(state.iterations()) * frames;
    state.counters["frame_us"] = gameSeconds / n * 1e6;
    state.counters["box2d_us"] = rawSeconds / n * 1e6;
    state.counters["ratio"] = gameSeconds / rawSeconds;
    state.counters["allocs/frame"] = double(allocations) / n;
    state.counters["box2d_allocs/frame"] = double(rawAllocations) / n;
    state.counters["frames"] = frames;
    state.counters["balls"] = balls;
    state.counters["trails"] = trails;
    state.counters["drift"] = largestDrift;
}
BENCHMARK(BM_FrameWithoutDrawing)->Iterations(20)->UseManualTime()->Unit(benchmark::kMillisecond);

}  // namespace
