// The cost of drawing one game-sized frame on the offscreen software canvas
// (what every headless frame pays) and of re-measuring a label's text.

#include <benchmark/benchmark.h>

#include <string>

#include "engine/io/FileUtils.h"
#include "engine/scene/Canvas.h"
#include "engine/scene/Label.h"
#include "engine/scene/Layer.h"
#include "engine/scene/Sprite.h"

namespace {

using namespace engine;

/// A 640 × 1136 black field with `balls` ball sprites and two labels.
NodePtr fieldWithBalls(int balls) {
    FileUtils::instance().setSearchPaths({std::string(POMU_RESOURCE_DIR) + "/"});
    auto root = Node::create();
    root->addChild(ColorLayer::create({0, 0, 0, 255}, 640, 1136));
    for (int i = 0; i < balls; ++i) {
        auto ball = Sprite::create("game/ball/ball" + std::to_string(1 + i % 3) + "_1.png");
        ball->setPosition(40 + (i * 97) % 560, 60 + (i * 53) % 1000);
        root->addChild(ball);
    }
    root->addChild(Label::createWithSystemFont("STAGE 12", 37.5f));
    root->addChild(Label::createWithSystemFont("100pt", 40));
    return root;
}

void BM_DrawGameFrame(benchmark::State& state) {
    NodePtr root = fieldWithBalls(int(state.range(0)));
    auto canvas = createOffscreenCanvas(640, 1136, {640, 1136});
    for (auto _ : state) {
        canvas->clear({0, 0, 0, 255});
        root->visit(*canvas, Affine::identity());
        benchmark::DoNotOptimize(canvas->readPixels().data());
    }
}
BENCHMARK(BM_DrawGameFrame)->Arg(0)->Arg(20)->Arg(100)->Unit(benchmark::kMillisecond);

void BM_LabelTextChange(benchmark::State& state) {
    auto label = Label::createWithSystemFont("0", 40);
    int n = 0;
    for (auto _ : state) {
        label->setString(std::to_string(n++ % 100) + "pt");
        benchmark::DoNotOptimize(label->contentSize());
    }
}
BENCHMARK(BM_LabelTextChange);

}  // namespace
