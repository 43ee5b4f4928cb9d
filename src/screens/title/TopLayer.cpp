// The title screen.

#include "screens/title/TopLayer.h"

#include "engine/action/Action.h"
#include "engine/base/Log.h"
#include "engine/io/UserDefaults.h"
#include "engine/scene/Director.h"
#include "engine/scene/Sprite.h"
#include "navigation/Navigation.h"
#include "overlays/ButtonFocus.h"
#include "overlays/TarviAlert.h"
#include "services/SoundManager.h"

namespace {
const char* const kSplashKey = "isShowSplash";
}  // namespace

engine::ScenePtr TopLayer::createScene() {
    auto scene = engine::Scene::create();
    if (auto layer = create()) scene->addChild(layer, 0, kTag);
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

    engine::logText("ANDROID");
    engine::UserDefaults& defaults = engine::UserDefaults::instance();
    if (!defaults.getBool(kSplashKey, true)) {
        defaults.setBool(kSplashKey, true);
        defaults.flush();
        auto splash = engine::Sprite::create("top/splash.png");
        splash->setAnchorPoint({1, 0});
        splash->setPosition(win.width, 0);
        addChild(splash, 1000001);
        // The title view is built in the frame the splash goes away.
        splash->runAction(engine::actions::sequence({engine::actions::delay(1.0f), engine::actions::fadeOut(0.7f),
                                            engine::actions::call([this] { splashCallback(); }),
                                            engine::actions::removeSelf()}));
    } else {
        // No splash in this launch: the title view (and its listeners) at once.
        setTopView();
    }
    return true;
}

void TopLayer::splashCallback() { setTopView(); }

void TopLayer::setTopView() {
    const engine::Size win = engine::Director::instance().winSize();
    auto badge = engine::Sprite::create("plus/plus.png");
    badge->setAnchorPoint({0, 1});
    badge->setPosition(0, win.height);
    addChild(badge, 1);

    const engine::Vec2 logoAt{win.width / 2, win.height / 2 + 170 - (1136 - win.height) / 6};
    auto logoBack = engine::Sprite::create("top/logo2.png");
    logoBack->setPosition(logoAt);
    addChild(logoBack, 1);
    logoBack->runAction(engine::actions::repeatForever(engine::actions::sequence(
        {engine::actions::fadeOut(0.6f), engine::actions::delay(0.1f), engine::actions::fadeIn(0.6f), engine::actions::delay(0.3f)})));

    auto logoFront = engine::Sprite::create("top/logo1.png");
    logoFront->setPosition(logoAt);
    addChild(logoFront, 2);

    auto start = engine::Sprite::create("top/start.png");
    start->setPosition(win.width / 2, win.height / 2 - 240);
    addChild(start, 0);
    start->runAction(engine::actions::repeatForever(engine::actions::sequence(
        {engine::actions::fadeOut(0.25f), engine::actions::delay(0.1f), engine::actions::fadeIn(0.15f), engine::actions::delay(0.55f)})));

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
