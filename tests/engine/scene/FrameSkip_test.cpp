// Frames where nothing moves: the director draws and presents a frame only
// when its picture differs from the one the platform still shows, and what
// the platform shows is then the picture a full redraw would give.

#include <functional>
#include <vector>

#include "engine/platform/Platform.h"
#include "engine/scene/Canvas.h"
#include "engine/scene/Layer.h"
#include "engine/scene/Sprite.h"
#include "engine/scene/Texture.h"
#include "tests/engine/EngineFixture.h"

namespace {

class FrameSkip : public enginetest::DirectorTest {
protected:
    void SetUp() override {
        DirectorTest::SetUp();
        engine::HeadlessPlatformOptions options;
        options.frame = {64, 114};
        director().setPlatform(engine::createHeadlessPlatform(options));
        director().setDesignResolution({640, 1136}, engine::ResolutionPolicy::ExactFit);
        scene_ = runEmptyScene();
        // A screen's opaque background over the whole window, and a picture on it.
        scene_->addChild(engine::ColorLayer::create(engine::Color4{20, 40, 60, 255}));
        std::vector<uint8_t> red(4 * 4 * 4, 0);
        for (size_t i = 0; i < red.size(); i += 4) red[i] = red[i + 3] = 255;
        picture_ = engine::Sprite::create(engine::Texture::fromPixels(4, 4, red));
        picture_->setPosition(320, 568);
        picture_->setScale(40);
        scene_->addChild(picture_);
    }
    /// Frames presented while `n` frames run.
    uint64_t presentedIn(int n) {
        const uint64_t before = director().framesPresented();
        frames(n);
        return director().framesPresented() - before;
    }
    engine::ScenePtr scene_;
    engine::SpritePtr picture_;
};

TEST_F(FrameSkip, OnlyAFrameThatChangesIsDrawnAndPresented) {
    EXPECT_EQ(presentedIn(1), 1u) << "the first frame";
    EXPECT_EQ(presentedIn(30), 0u) << "nothing moves";

    struct Change {
        const char* what;
        std::function<void()> make;
    };
    const Change changes[] = {
        {"moved", [&] { picture_->setPosition(300, 500); }},
        {"faded", [&] { picture_->setOpacity(100); }},
        {"new pixels in the same texture",
         [&] {
             std::vector<uint8_t> green(4 * 4 * 4, 0);
             for (size_t i = 0; i < green.size(); i += 4) green[i + 1] = green[i + 3] = 255;
             picture_->texture()->updatePixels(green);
         }},
        {"a new frame size", [&] { director().platform()->setFrameSize({72, 128}); }},
    };
    for (const Change& c : changes) {
        c.make();
        EXPECT_EQ(presentedIn(1), 1u) << c.what;
        EXPECT_EQ(presentedIn(10), 0u) << c.what << ", then still";
        const engine::Size frame = director().platform()->frameSize();
        EXPECT_EQ(director().platform()->readFrame(),
                  engine::renderToPixels(*scene_, director().winSize(), int(frame.width), int(frame.height),
                                         engine::Color4{0, 0, 0, 255}))
            << c.what;
    }
    EXPECT_EQ(director().frameCount(), 1u + 30 + 4 * 11) << "the game itself ran every frame";
}

}  // namespace
