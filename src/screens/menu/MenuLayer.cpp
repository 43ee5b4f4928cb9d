// The main menu: pages placed around the focused one, the pages' load
// counter, the error alert and the back key.

#include "screens/menu/MenuLayer.h"

#include <algorithm>

#include "engine/base/Log.h"
#include "engine/scene/Director.h"
#include "engine/scene/KeyFocus.h"
#include "layout/FieldLayout.h"
#include "overlays/LocalizedLabel.h"
#include "overlays/MenuPage.h"
#include "navigation/Navigation.h"
#include "overlays/TarviAlert.h"
#include "overlays/TarviLoading.h"
#include "services/DataManager.h"
#include "services/NativeCodeLauncher.h"
#include "services/SaveKeys.h"
#include "services/Trace.h"
#include "text/Utility.h"

// The menu opens on the stage select page unless told otherwise.
static_assert(savekeys::kMenuFocus.fallback == MenuLayer::kStagePageTag);

engine::ScenePtr MenuLayer::createScene() {
    auto scene = engine::Scene::create();
    auto layer = create();
    if (layer) {
        scene->addChild(layer, 0, kTag);
        scene->setName("menu");  // what the trace calls it
    }
    NativeCodeLauncher::sendEvent("Pomu+【メニュー】", "", "", 9999);
    return scene;
}

std::shared_ptr<MenuLayer> MenuLayer::fromScene(const engine::ScenePtr& scene) {
    return scene ? std::dynamic_pointer_cast<MenuLayer>(scene->childByTag(kTag)) : nullptr;
}

std::shared_ptr<MenuLayer> MenuLayer::create() {
    auto layer = std::make_shared<MenuLayer>();
    return layer->init() ? layer : nullptr;
}

MenuLayer::MenuLayer() = default;

MenuLayer::~MenuLayer() { DataManager::getInstance()->setIntData(savekeys::kMenuFocus, focusTag_); }

bool MenuLayer::init() {
    const engine::Size win = engine::Director::instance().winSize();
    initWithColor(engine::Color4{0, 255, 0, 0}, win.width, win.height);
    // An invisible strip over the header area.
    headerStrip_ = engine::ColorLayer::create(engine::Color4{200, 200, 200, 0}, win.width, 154);
    headerStrip_->setPosition(0, win.height - 154);
    addChild(headerStrip_, 50);

    setEventListener();
    setChildren();
    focusTag_ = DataManager::getInstance()->getIntData(savekeys::kMenuFocus);
    // A stored tag that names no page (an edited or damaged save) would leave
    // every page off screen; the first page is shown, and stored, instead.
    const bool named = std::any_of(pages_.begin(), pages_.end(),
                                   [this](const auto& page) { return page->tag() == focusTag_; });
    if (!named && !pages_.empty()) focusTag_ = pages_.front()->tag();
    buildTabs();
    showPage(focusTag_);
    engine::debugText("MenuInitFin");
    return true;
}

void MenuLayer::setEventListener() {
    engine::EventDispatcher& dispatcher = engine::Director::instance().eventDispatcher();
    engine::TouchListener touch;
    touch.onBegan = [this](engine::Touch& t) { return onTouchBegan(t); };
    touch.onMoved = [this](engine::Touch& t) { onTouchMoved(t); };
    touch.onEnded = [this](engine::Touch& t) { onTouchEnded(t); };
    touch.swallow = false;
    dispatcher.addTouchListener(std::move(touch), *this);
    engine::KeyListener keys;
    keys.onReleased = [this](engine::KeyCode key) { onKeyReleased(key); };
    dispatcher.addKeyListener(std::move(keys), *this);
}

void MenuLayer::setChildren() {
    pages_ = Navigation::addMenuPages(*this, [this] { return tabBar_ ? engine::menuTargets(*tabBar_) : std::vector<engine::FocusTarget>{}; });
}

void MenuLayer::buildTabs() {
    // The pages' names, in the pages' order.
    const char* const keys[] = {"TAB_STAGES", "PLAYERS_STAGES", "FIND", "HISTORY"};
    tabBar_ = engine::Layer::create();
    tabBar_->setContentSize(engine::Director::instance().winSize());
    tabBar_->setIgnoreAnchorForPosition(true);
    tabBar_->setAnchorPoint({0.5f, 0.5f});
    std::vector<engine::MenuItemPtr> items;
    for (size_t i = 0; i < pages_.size() && i < std::size(keys); ++i) {
        const int tag = pages_[i]->tag();
        auto tab = engine::MenuItem::create("common/alert_btn_small.png", "common/alert_btn_small.png",
                                            [this, tag](engine::MenuItem&) {
                                                if (!TarviAlert::isVisibleAlert()) showPage(tag);
                                            });
        auto label = LocalizedLabel::create(keys[i], 30);
        label->setTextColor(field::kTextGreen);
        label->setPosition(tab->contentSize().width / 2, tab->contentSize().height / 2);
        tab->addChild(label, 5);
        tab->setScale(200.0f / 260, 1);
        tabs_.push_back(tab);
        items.push_back(tab);
    }
    tabBar_->addChild(engine::Menu::create(items));
    addChild(tabBar_, 60);
    placeTabs();
}

void MenuLayer::placeTabs() {
    const engine::Size win = engine::Director::instance().winSize();
    tabBar_->setContentSize(win);
    tabBar_->setScale(field::scale());
    // Along the bottom of the field, side by side, about the field's centre.
    for (size_t i = 0; i < tabs_.size(); ++i)
        tabs_[i]->setPosition((float(i) - (float(tabs_.size()) - 1) / 2) * 210, -568 + 50);
}

void MenuLayer::showPage(int tag) {
    focusTag_ = tag;
    setViewPosition(0);
    Json::Value event;
    event["event"] = "page";
    event["page"] = tag;
    trace::emit(event);
    for (size_t i = 0; i < pages_.size() && i < tabs_.size(); ++i)
        tabs_[i]->setOpacity(pages_[i]->tag() == tag ? 255 : 110);
    for (const auto& page : pages_)
        if (auto menuPage = std::dynamic_pointer_cast<MenuPage>(page); menuPage && page->tag() == tag)
            menuPage->pageShown();
}

void MenuLayer::setViewPosition(int offset) {
    const int width = static_cast<int>(engine::Director::instance().winSize().width);
    // Whole screens from the focused page, in the pages' order (their tags
    // need not follow each other).
    size_t focused = 0;
    for (size_t i = 0; i < pages_.size(); ++i)
        if (pages_[i]->tag() == focusTag_) focused = i;
    for (size_t i = 0; i < pages_.size(); ++i) {
        const std::shared_ptr<engine::Layer>& page = pages_[i];
        const long long screens = static_cast<long long>(i) - static_cast<long long>(focused) + offset;
        page->setPosition(static_cast<float>(screens * width), 0);
        page->setLocalZOrder(screens == 0 ? 9 : 10);
    }
}

void MenuLayer::designSizeChanged(engine::Size, engine::Size to) {
    setContentSize(to);
    headerStrip_->setContentSize({to.width, 154});
    headerStrip_->setPosition(0, to.height - 154);
    if (tabBar_) placeTabs();
    setViewPosition(0);
}

void MenuLayer::startLoading() { ++loadingCount_; }

void MenuLayer::finishLoading() { finishLoadingFromChild(); }

void MenuLayer::finishLoadingFromChild() {
    const int before = loadingCount_--;
    if (before <= 1 && TarviLoading::getInstance()->isVisibleLoading()) {
        engine::debugText("メニュー側ロード完了");
        TarviLoading::getInstance()->removeLoading();
    }
}

void MenuLayer::setText(const std::string& message, const std::string& caption) {
    auto alert = TarviAlert::getInstance();
    alert->showAlert(this);
    alert->setTitle(Utility::getLocalizedString("ERROR"));
    alert->setText(message, caption);
    alert->setCallback([](int) {});
}

bool MenuLayer::onTouchBegan(engine::Touch& touch) {
    if (TarviAlert::isVisibleAlert()) return false;
    setViewPosition(0);
    touchStart_ = touch.location;
    return true;
}

void MenuLayer::onTouchMoved(engine::Touch&) {}

void MenuLayer::onTouchEnded(engine::Touch& touch) {
    if (TarviAlert::isVisibleAlert()) return;
    // A swipe turns to the page beside, up to the first and the last.
    if (!isPageSwipe(touchStart_, touch.location)) return;
    const float dx = touch.location.x - touchStart_.x;
    for (size_t i = 0; i < pages_.size(); ++i) {
        if (pages_[i]->tag() != focusTag_) continue;
        if (dx < 0 && i + 1 < pages_.size()) showPage(pages_[i + 1]->tag());
        if (dx > 0 && i > 0) showPage(pages_[i - 1]->tag());
        return;
    }
}

void MenuLayer::onKeyReleased(engine::KeyCode key) {
    if (key != engine::KeyCode::Back || TarviAlert::isVisibleAlert()) return;
    engine::Director::instance().end();
}
