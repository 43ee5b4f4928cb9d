// Bouncing balls: a real window with a physics scene. Balls fall and bounce
// inside four walls; the button adds a ball; Escape (or closing the window) quits.

#include <cmath>
#include <cstdio>
#include <random>

#include "engine/Engine.h"

using namespace engine;

namespace {

constexpr Size kDesign{640, 1136};
constexpr float kBallRadius = 32;

/// A white disc with a soft edge, `diameter` pixels wide (tinted per ball).
TexturePtr discTexture(int diameter) {
    std::vector<uint8_t> rgba(size_t(diameter) * diameter * 4, 255);
    float r = diameter / 2.0f;
    for (int y = 0; y < diameter; ++y)
        for (int x = 0; x < diameter; ++x) {
            float d = std::hypot(x + 0.5f - r, y + 0.5f - r);
            rgba[(size_t(y) * diameter + x) * 4 + 3] = uint8_t(255 * std::clamp(r - d, 0.0f, 1.0f));
        }
    return Texture::fromPixels(diameter, diameter, std::move(rgba));
}

/// A flat-coloured rectangle of `size` units, the look of walls and the button.
SpritePtr block(Size size, Color3 color) {
    int w = int(size.width), h = int(size.height);
    std::vector<uint8_t> rgba;
    rgba.reserve(size_t(w) * h * 4);
    for (int i = 0; i < w * h; ++i) rgba.insert(rgba.end(), {color.r, color.g, color.b, 255});
    return Sprite::create(Texture::fromPixels(w, h, std::move(rgba)));
}

/// A static wall centred at `centre`.
void addWall(Scene& scene, Vec2 centre, Size size) {
    auto wall = block(size, {60, 60, 80});
    wall->setPosition(centre);
    auto body = PhysicsBody::createBox(size, {1, 1, 0});
    body->setDynamic(false);
    wall->setPhysicsBody(body);
    scene.addChild(wall);
}

class BallMaker {
public:
    explicit BallMaker(Scene& scene) : scene_(scene), disc_(discTexture(int(kBallRadius * 2))) {}

    /// Drops a ball of a random colour from the top, moving sideways.
    void addBall() {
        std::uniform_int_distribution<int> channel(80, 255);
        std::uniform_real_distribution<float> sideways(-400, 400);
        auto ball = Sprite::create(disc_);
        ball->setColor({uint8_t(channel(random_)), uint8_t(channel(random_)), uint8_t(channel(random_))});
        ball->setPosition(kDesign.width / 2, kDesign.height - 150);
        auto body = PhysicsBody::createCircle(kBallRadius, {1, 0.9f, 0});
        body->setVelocity({sideways(random_), 0});
        ball->setPhysicsBody(body);
        scene_.addChild(ball, 1);
    }

private:
    Scene& scene_;
    TexturePtr disc_;
    std::mt19937 random_{std::random_device{}()};
};

}  // namespace

int main() {
    auto platform = createSdlPlatform({"Bouncing balls", {360, 640}, std::nullopt});
    if (!platform) {
        std::fprintf(stderr, "bouncing_balls needs a display.\n");
        return 1;
    }
    FileUtils::instance().addSearchPath(std::string(POMU_RESOURCE_DIR) + "/");
    Director& director = Director::instance();
    director.setPlatform(std::move(platform));
    director.setDesignResolution(kDesign, ResolutionPolicy::ExactFit);

    auto scene = Scene::createWithPhysics();
    scene->physicsWorld()->setGravity({0, -980});
    const float t = 40;  // wall thickness
    addWall(*scene, {t / 2, kDesign.height / 2}, {t, kDesign.height});
    addWall(*scene, {kDesign.width - t / 2, kDesign.height / 2}, {t, kDesign.height});
    addWall(*scene, {kDesign.width / 2, t / 2}, {kDesign.width, t});
    addWall(*scene, {kDesign.width / 2, kDesign.height - t / 2}, {kDesign.width, t});

    BallMaker maker(*scene);
    for (int i = 0; i < 3; ++i) maker.addBall();

    // The button: a menu item with a lighter pressed look and a caption.
    auto button = MenuItem::create(block({300, 90}, {40, 140, 220}), block({300, 90}, {90, 190, 255}), nullptr,
                                   [&maker](MenuItem&) { maker.addBall(); });
    auto caption = Label::createWithSystemFont("Add a ball", 40);
    caption->setPosition(150, 45);
    button->addChild(caption, 1);
    button->setPosition(0, -kDesign.height / 2 + 120);
    scene->addChild(Menu::create({button}), 2);

    KeyListener keys;
    keys.onReleased = [](KeyCode key) {
        if (key == KeyCode::Back) Director::instance().end();
    };
    director.eventDispatcher().addKeyListener(keys, *scene);

    director.runWithScene(scene);
    return director.run();
}
