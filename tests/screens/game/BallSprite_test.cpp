// Stage balls from their descriptions: size, start place, velocity and
// trail; the type change.

#include "engine/scene/Canvas.h"
#include "engine/scene/Director.h"
#include "engine/scene/Texture.h"
#include "screens/game/BallTrails.h"
#include "screens/game/GameFixture.h"

namespace {

using Balls = GameTest;

TEST_F(Balls, DescriptionGivesSizePlaceAndVelocity) {
    struct Case {
        BallDescription values;
        float diameter;
        engine::Vec2 place;     // x, and y below the bottom edge
        engine::Vec2 velocity;  // field units per second
    } cases[] = {
        {{3, 0, 0, 0, 0}, 35, {192, 0}, {0, 200}},
        {{3, 2, 0, 0, 5}, 60, {192, 128}, {0, 200}},
        {{9, 8, -10, -5, 9}, 80, {576, 512}, {-400, 0}},
        {{1, 1, 4, 10, 5}, 60, {64, 64}, {160, 600}},
    };
    for (engine::Size frame : {engine::Size(640, 1136), engine::Size(640, 1400)}) {
        start(frame);
        std::vector<BallDescription> all;
        for (const Case& c : cases) all.push_back(c.values);
        auto layer = play(9, all);
        ASSERT_EQ(layer->balls().size(), std::size(cases));
        for (size_t i = 0; i < std::size(cases); ++i) {
            const Case& c = cases[i];
            BallSprite& ball = *layer->balls()[i];
            EXPECT_EQ(ball.type(), BallType::Enemy);
            EXPECT_NEAR(ball.contentSize().width * ball.scaleX(), c.diameter, 0.01) << i;
            EXPECT_FLOAT_EQ(ball.position().x, c.place.x) << i;
            EXPECT_FLOAT_EQ(ball.position().y, bottom() - c.place.y) << i;
            EXPECT_NEAR(layer->attempt()->ball(i).velocity.x, c.velocity.x, 0.01) << i;
            EXPECT_NEAR(layer->attempt()->ball(i).velocity.y, c.velocity.y, 0.01) << i;
            EXPECT_EQ(ball.localZOrder(), 20);
            EXPECT_EQ(ball.parent(), layer->fieldLayer());
        }
    }
}

TEST_F(Balls, TypeChangeShowsTheHitPicture) {
    auto layer = play(9, {{5, 0, 0, 0, 5}});
    BallSprite& ball = *layer->balls()[0];
    for (int twice = 0; twice < 2; ++twice) {
        ball.changeBallType(BallType::Hit);
        EXPECT_EQ(ball.type(), BallType::Hit);
        ASSERT_TRUE(ball.texture());
        EXPECT_NE(ball.texture()->path().find("game/ball/ball2_1.png"), std::string::npos);
    }
}

// Each ball leaves a picture a frame on its field's trails (z 19, just behind
// the balls); a picture fades from 30 and shrinks to nothing over 54 frames.
// Where nothing is ever drawn (this headless game) there are no trails at all.
TEST_F(Balls, EveryBallLeavesAFadingTrailEachFrame) {
    auto undrawn = play(9, {{5, 0, 0, 0, 5}});
    game().step(3);
    EXPECT_FALSE(undrawn->balls()[0]->isScheduled("trail"));
    EXPECT_EQ(BallTrails::of(*undrawn->fieldLayer())->size(), 0u);

    BallTrails::keepWithoutDrawing(true);  // as a window would: until the game ends
    auto layer = play(9, {{5, 0, 0, 0, 5}});
    game().step();
    std::shared_ptr<BallTrails> trails = BallTrails::of(*layer->fieldLayer());
    EXPECT_EQ(trails->localZOrder(), 19);
    ASSERT_EQ(trails->size(), 2u);  // the stage ball and the ball in hand
    const BallTrails::Picture first = trails->picture(0);
    EXPECT_EQ(first.opacity, 30);
    struct Case {
        int age;  // frames since the picture was left
        uint8_t opacity;
        float scaleFraction;
    } cases[] = {{1, 29, 53.0f / 54}, {27, 15, 0.5f}, {53, 1, 1.0f / 54}};
    int aged = 0;
    for (const Case& c : cases) {
        game().step(c.age - aged);
        aged = c.age;
        BallTrails::Picture oldest = trails->picture(0);
        EXPECT_EQ(oldest.position, first.position) << c.age;
        EXPECT_EQ(oldest.opacity, c.opacity) << c.age;
        EXPECT_NEAR(oldest.scaleX, first.scaleX * c.scaleFraction, 1e-5) << c.age;
        EXPECT_NEAR(oldest.scaleY, first.scaleY * c.scaleFraction, 1e-5) << c.age;
    }
    EXPECT_EQ(trails->size(), 2u * 54);
    game().step();  // the first pictures have lived their 54 frames
    EXPECT_EQ(trails->size(), 2u * 54);
    EXPECT_NE(trails->picture(0).position, first.position);
    EXPECT_EQ(trails->picture(0).opacity, 1);
}

// Trails draw their pictures oldest first, each with its own picture, place,
// scale and opacity (one sprite takes each picture's place in turn).
TEST_F(Balls, TrailsDrawEveryPictureOldestFirstAsItShows) {
    struct Drawn {
        const engine::Texture* texture;
        engine::Affine toWorld;
        uint8_t alpha;
    };
    struct RecordingCanvas final : engine::Canvas {
        std::vector<Drawn> drawn;
        void drawTexture(const engine::Texture& texture, engine::Rect, engine::Size, const engine::Affine& toWorld,
                         engine::Color4 tint, bool, bool) override {
            drawn.push_back({&texture, toWorld, tint.a});
        }
        void fillRect(engine::Size, const engine::Affine&, engine::Color4) override {}
        void pushClip(engine::Rect) override {}
        void popClip() override {}
        void clear(engine::Color4) override {}
        engine::Size pixelSize() const override { return {640, 1136}; }
        engine::Size worldSize() const override { return {640, 1136}; }
    } canvas;
    auto& cache = engine::TextureCache::instance();
    engine::TexturePtr enemy = cache.get(ballImage(BallType::Enemy)), hit = cache.get(ballImage(BallType::Hit));
    ASSERT_TRUE(enemy && hit);
    auto field = engine::Node::create();
    std::shared_ptr<BallTrails> trails = BallTrails::of(*field);
    trails->leave(enemy, {100, 200}, 1, 1);
    trails->leave(hit, {300, 400}, 0.5f, 0.25f);
    trails->leave(enemy, {500, 600}, 2, 2);
    field->visit(canvas, engine::Affine::identity());
    ASSERT_EQ(canvas.drawn.size(), 3u);
    const struct {
        const engine::TexturePtr& texture;
        engine::Vec2 at;
        float sx, sy;
    } expected[] = {{enemy, {100, 200}, 1, 1}, {hit, {300, 400}, 0.5f, 0.25f}, {enemy, {500, 600}, 2, 2}};
    for (size_t i = 0; i < 3; ++i) {
        const Drawn& d = canvas.drawn[i];
        const auto& e = expected[i];
        EXPECT_EQ(d.texture, e.texture.get()) << i;
        EXPECT_EQ(d.alpha, 30) << i;
        EXPECT_FLOAT_EQ(d.toWorld.a, e.sx) << i;
        EXPECT_FLOAT_EQ(d.toWorld.d, e.sy) << i;
        // The picture's centre sits at its place.
        engine::Vec2 centre = d.toWorld.apply({float(e.texture->width()) / 2, float(e.texture->height()) / 2});
        EXPECT_NEAR(centre.x, e.at.x, 1e-3) << i;
        EXPECT_NEAR(centre.y, e.at.y, 1e-3) << i;
    }
}

TEST_F(Balls, ShortLevelLinesAreSkippedWithALogLineNamingFileAndLine) {
    std::vector<std::string> lines;
    int sink = engine::addLogSink([&](const std::string& line) { lines.push_back(line); });
    game().setLevelText(9, "px,py,mx,my,size\n1,0,0,0,5\n2,0,0\n3,0,0,0,5\n");
    auto layer = game().openStage(9);
    ASSERT_TRUE(game().chooseSize(1));
    engine::removeLogSink(sink);
    EXPECT_EQ(layer->balls().size(), 2u);
    bool named = false;
    for (const std::string& line : lines) named = named || line.find("data/lvl9.csv:3:") != std::string::npos;
    EXPECT_TRUE(named);
}

// On a window that is not 1136 tall a ball still turns at the walls where it
// is drawn touching them.
TEST_F(Balls, BallsTurnAtTheWallsOnAnyWindowHeight) {
    for (engine::Size frame : {engine::Size(640, 1136), engine::Size(768, 1024), engine::Size(640, 1400)}) {
        start(frame);
        // A still ball of diameter 60 drifting right at 400 field units per second.
        auto layer = play(9, {{8, -6, 10, -5, 5}});
        BallSprite& ball = *layer->balls()[0];
        float rightmost = 0;
        for (int i = 0; i < 60; ++i) {
            game().step();
            rightmost = std::max(rightmost, ball.position().x);
        }
        EXPECT_NEAR(rightmost, 640 - 30, 8) << frame.width << "x" << frame.height;
        EXPECT_LT(layer->attempt()->ball(0).velocity.x, 0) << "turned back at the right wall";
    }
}

}  // namespace
