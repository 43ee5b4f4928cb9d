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

// Gives null for a null scene, for one with no child under kTag, and for a child of another type.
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
    buildSettingsButton();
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

void MenuLayer::buildSettingsButton() {
    // In the header's top-right corner, the sound switch's twin on the other side.
    settingsButton_ = engine::MenuItem::create("common/btn_settings.png", "common/btn_settings.png",
                                               [](engine::MenuItem&) {
                                                   if (!TarviAlert::isVisibleAlert()) Navigation::toSettings();
                                               });
    settingsBar_ = engine::Layer::create();
    settingsBar_->setIgnoreAnchorForPosition(true);
    settingsBar_->setAnchorPoint({0.5f, 0.5f});
    settingsBar_->addChild(engine::Menu::create({settingsButton_}));
    addChild(settingsBar_, 99999);
    placeSettingsButton();
}

void MenuLayer::placeSettingsButton() {
    settingsBar_->setContentSize(engine::Director::instance().winSize());
    settingsBar_->setScale(field::scale());
    settingsButton_->setPosition(-field::kCornerButton.x, field::kCornerButton.y);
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
    pages_ = Navigation::addMenuPages(*this, [this] {
        std::vector<engine::FocusTarget> targets = tabBar_ ? engine::menuTargets(*tabBar_) : std::vector<engine::FocusTarget>{};
        // The gear, after the tabs.
        if (settingsBar_)
            for (engine::FocusTarget& gear : engine::menuTargets(*settingsBar_)) targets.push_back(gear);
        return targets;
    });
}

namespace {

/// Tabs (150 × 80 field units: at least 44 CSS pixels high and wide on a
/// phone) stand 6 apart; a caption is 26 units high (12 CSS pixels or more),
/// made smaller only when it would not fit its tab.
constexpr float kTabGap = 6, kTabText = 26;
constexpr float kTabPictureWidth = 260;

}  // namespace

void MenuLayer::buildTabs() {
    tabBar_ = engine::Layer::create();
    tabBar_->setContentSize(engine::Director::instance().winSize());
    tabBar_->setIgnoreAnchorForPosition(true);
    tabBar_->setAnchorPoint({0.5f, 0.5f});
    std::vector<engine::MenuItemPtr> items;
    for (const std::shared_ptr<engine::Layer>& page : pages_) {
        const int tag = page->tag();
        // Each page names its own tab; the stage grid's is the menu's own.
        auto menuPage = std::dynamic_pointer_cast<MenuPage>(page);
        const std::string key = menuPage ? menuPage->tabKey() : "TAB_STAGES";
        auto tab = engine::MenuItem::create("common/alert_btn_small.png", "common/alert_btn_small.png",
                                            [this, tag](engine::MenuItem&) {
                                                if (!TarviAlert::isVisibleAlert()) showPage(tag);
                                            });
        auto label = LocalizedLabel::create(key, kTabText);
        label->setTextColor(field::kTextGreen);
        label->setPosition(tab->contentSize().width / 2, tab->contentSize().height / 2);
        tab->addChild(label, 5);
        tabs_.push_back(tab);
        tabCaptions_.push_back({label, label->scaleX(), label->scaleY()});
        items.push_back(tab);
    }
    tabBar_->addChild(engine::Menu::create(items));
    addChild(tabBar_, 60);
    placeTabs();
}

float MenuLayer::tabWidth(size_t count, engine::Size window) {
    if (count == 0) return kTabWidth;
    return std::min(kTabWidth, (window.width - kTabGap) / float(count) - kTabGap);
}

std::vector<engine::Vec2> MenuLayer::tabPlaces(size_t count, engine::Size window) {
    // One row along the window's bottom, in field units about its centre:
    // below the field where a tall window leaves room, over its bottom edge
    // where it does not. A row keeps the pages' buttons above it clear on
    // every window (two rows would cover a 9:16 page's lowest buttons).
    std::vector<engine::Vec2> places;
    const float width = tabWidth(count, window);
    const float bottom = std::max(-window.height / 2, -568.0f - kTabHeight) + kTabGap + kTabHeight / 2;
    for (size_t i = 0; i < count; ++i)
        places.emplace_back((float(i) - (float(count) - 1) / 2) * (width + kTabGap), bottom);
    return places;
}

void MenuLayer::placeTabs() {
    const engine::Size win = engine::Director::instance().winSize();
    tabBar_->setContentSize(win);
    tabBar_->setScale(field::scale());
    const engine::Size window{win.width / field::scale(), win.height / field::scale()};
    const std::vector<engine::Vec2> places = tabPlaces(tabs_.size(), window);
    const float width = tabWidth(tabs_.size(), window);
    for (size_t i = 0; i < tabs_.size(); ++i) {
        engine::MenuItem& tab = *tabs_[i];
        const float narrow = width / kTabPictureWidth;
        tab.setScale(narrow, kTabHeight / tab.contentSize().height);
        // The caption keeps its proportions on the narrowed picture, made
        // smaller only when it would not fit its tab.
        const TabCaption& caption = tabCaptions_[i];
        const float wide = caption.label->contentSize().width * caption.scaleX, room = width - 10;
        const float fit = wide > room ? room / wide : 1;
        caption.label->setScale(caption.scaleX * fit / narrow, caption.scaleY * fit / tab.scaleY());
        tab.setPosition(places[i]);
    }
}

engine::MenuItem* MenuLayer::tabOf(int tag) const {
    for (size_t i = 0; i < pages_.size() && i < tabs_.size(); ++i)
        if (pages_[i]->tag() == tag) return tabs_[i].get();
    return nullptr;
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
    if (settingsBar_) placeSettingsButton();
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
    // The alert is a shared instance, so it is given an empty callback of its own instead of
    // relying on whatever was set before.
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
    // With an alert on screen the back key does nothing here, so it cannot end the program from
    // behind the alert.
    if (key != engine::KeyCode::Back || TarviAlert::isVisibleAlert()) return;
    engine::Director::instance().end();
}
