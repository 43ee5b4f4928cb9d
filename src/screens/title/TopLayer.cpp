// The title screen.

#include "screens/title/TopLayer.h"

#include <algorithm>

#include "engine/action/Action.h"
#include "engine/base/Log.h"
#include "engine/io/UserDefaults.h"
#include "engine/scene/Director.h"
#include "engine/scene/Sprite.h"
#include "layout/FieldPhysics.h"
#include "navigation/Navigation.h"
#include "overlays/ButtonFocus.h"
#include "overlays/TarviAlert.h"
#include "services/Motion.h"
#include "services/SaveKeys.h"
#include "services/SoundManager.h"

namespace {

/// The design height of a 3:4 window, the widest the title view's placement suits.
constexpr float kWidestHeight = 640.0f * 4 / 3;
const char* const kSplashKey = savekeys::kSplashShown.name;
/// The logo's glow and the start prompt change their opacity this many times
/// a second rather than at every frame: the same pulse, with about a third of
/// the frames drawn while the title waits.
constexpr float kGlowChangesPerSecond = 20;
}  // namespace

engine::ScenePtr TopLayer::createScene() {
    auto scene = engine::Scene::create();
    if (auto layer = create()) {
        scene->addChild(layer, 0, kTag);
        scene->setName("title");  // what the trace calls it
    }
    return scene;
}

std::shared_ptr<TopLayer> TopLayer::create() {
    auto layer = std::make_shared<TopLayer>();
    layer->isLeaving_ = false;
    return layer->init() ? layer : nullptr;
}

TopLayer::TopLayer() = default;

bool TopLayer::init() {
    const engine::Size win = engine::Director::instance().winSize();
    initWithColor(engine::Color4{0, 0, 0, 255}, win.width, win.height);
    SoundManager::getInstance()->playBgm("sound/menu_bgm_loop.mp3");

    engine::debugText("ANDROID");
    engine::UserDefaults& defaults = engine::UserDefaults::instance();
    if (!defaults.getBool(kSplashKey, savekeys::kSplashShown.fallback)) {
        defaults.setBool(kSplashKey, true);  // for this launch only: not written on its own
        splash_ = engine::Sprite::create("top/splash.png");
        splash_->setAnchorPoint({1, 0});
        addChild(splash_, 1000001);
        placePictures();
        // The title view is built in the frame the splash goes away.
        splash_->runAction(engine::actions::sequence({engine::actions::delay(1.0f), engine::actions::fadeOut(0.7f),
                                            engine::actions::call([this] { splashCallback(); }),
                                            engine::actions::removeSelf()}));
    } else {
        // No splash in this launch: the title view (and its listeners) at once.
        setTopView();
    }
    return true;
}

void TopLayer::splashCallback() {
    splash_.reset();  // it removes itself right after this call
    setTopView();
}

void TopLayer::setTopView() {
    badge_ = engine::Sprite::create("plus/plus.png");
    badge_->setAnchorPoint({0, 1});
    addChild(badge_, 1);

    logoBack_ = engine::Sprite::create("top/logo2.png");
    addChild(logoBack_, 1);
    using engine::actions::delay, engine::actions::fadeIn, engine::actions::fadeOut;
    constexpr float rate = kGlowChangesPerSecond;
    logoBack_->runAction(engine::actions::repeatForever(
        engine::actions::sequence({fadeOut(Motion::glow(0.6f), rate), delay(Motion::glow(0.1f)),
                                   fadeIn(Motion::glow(0.6f), rate), delay(Motion::glow(0.3f))})));

    logoFront_ = engine::Sprite::create("top/logo1.png");
    addChild(logoFront_, 2);

    start_ = engine::Sprite::create("top/start.png");
    addChild(start_, 0);
    placePictures();
    // With less motion the prompt glows slowly instead of blinking.
    start_->runAction(engine::actions::repeatForever(
        engine::actions::sequence({fadeOut(Motion::glow(0.25f), rate), delay(Motion::glow(0.1f)),
                                   fadeIn(Motion::glow(0.15f), rate), delay(Motion::glow(0.55f))})));

    engine::EventDispatcher& dispatcher = engine::Director::instance().eventDispatcher();
    engine::TouchListener touch;
    touch.onBegan = [this](engine::Touch& t) { return onTouchBegan(t); };
    touch.onEnded = [this](engine::Touch& t) { onTouchEnded(t); };
    dispatcher.addTouchListener(std::move(touch), *this);
    engine::KeyListener keys;
    keys.onPressed = [this](engine::KeyCode key) { onKeyPressed(key); };
    keys.onReleased = [this](engine::KeyCode key) { onKeyReleased(key); };
    dispatcher.addKeyListener(std::move(keys), *this);
    // Over the title there are no buttons, only the alert's.
    addChild(ButtonFocus::create(nullptr), ButtonFocus::kZOrder);
}

void TopLayer::placePictures() {
    const engine::Size win = engine::Director::instance().winSize();
    if (splash_) splash_->setPosition(win.width, 0);
    if (!badge_) return;
    // The view's placement suits windows up to 3:4; on a wider one (a
    // landscape screen) the view is placed as on a 3:4 window of the same
    // width and shrunk to the window's height about its centre, so every
    // picture stays on the window.
    const float h = std::max(win.height, kWidestHeight), shrink = win.height / h;
    auto place = [&](engine::Sprite& picture, engine::Vec2 at) {
        picture.setScale(shrink);
        if (h == win.height) {
            picture.setPosition(at);
            return;
        }
        picture.setPosition(win.width / 2 + shrink * (at.x - win.width / 2), win.height / 2 + shrink * (at.y - h / 2));
    };
    badge_->setScale(shrink);
    badge_->setPosition(0, win.height);
    const engine::Vec2 logoAt{win.width / 2, h / 2 + 170 - (field::kHeight - h) / 6};
    place(*logoBack_, logoAt);
    place(*logoFront_, logoAt);
    place(*start_, {win.width / 2, h / 2 - 240});
}

void TopLayer::designSizeChanged(engine::Size, engine::Size to) {
    setContentSize(to);
    placePictures();
}

bool TopLayer::onTouchBegan(engine::Touch&) { return !TarviAlert::isVisibleAlert(); }

void TopLayer::onTouchEnded(engine::Touch&) { leave(); }

void TopLayer::onKeyPressed(engine::KeyCode key) {
    if ((key == engine::KeyCode::Enter || key == engine::KeyCode::Space) && !TarviAlert::isVisibleAlert()) leave();
}

void TopLayer::leave() {
    if (isLeaving_) return;
    isLeaving_ = true;
    Navigation::toMenu();
}

void TopLayer::onKeyReleased(engine::KeyCode key) {
    if (key != engine::KeyCode::Back || TarviAlert::isVisibleAlert()) return;
    engine::Director::instance().end();
}
