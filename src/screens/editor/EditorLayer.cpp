// The editor's scene, its panel, its keys, the play-test, saving and leaving.

#include "screens/editor/EditorLayer.h"

#include <json/value.h>

#include <algorithm>
#include <cmath>
#include <filesystem>

#include "engine/io/FileUtils.h"
#include "engine/scene/Director.h"
#include "overlays/LocalizedLabel.h"
#include "overlays/TarviAlert.h"
#include "services/NativeCodeLauncher.h"
#include "services/SoundManager.h"
#include "services/Trace.h"
#include "text/Utility.h"

namespace {

constexpr float kButtonHeight = 46, kGap = 8, kTextSize = 22;
constexpr engine::Color4 kButtonColour{60, 60, 70, 255}, kChosenColour{0, 120, 80, 255},
    kOffColour{40, 40, 44, 255}, kText{235, 235, 235, 255}, kOffText{120, 120, 120, 255};

engine::LabelPtr makeLabel(const std::string& text, float size, engine::Color4 colour) {
    auto label = engine::Label::createWithFont(text, LocalizedLabel::kAppFont, size);
    label->setTextColor(colour);
    return label;
}

}  // namespace

EditorGeometry EditorGeometry::forWindow(engine::Size window, std::optional<engine::Size> pixels) {
    // The field (1136 units) and the grid's nine rows below it (576 units)
    // stand one above the other; the panel is 192 units wide beside them,
    // smaller on a window too low for its 640 units.
    constexpr float kLeft = 28, kBetween = 12, kRight = 8, kGridDepth = 576, kUpright = 1136 + 576;
    EditorGeometry g;
    g.panelScale = std::clamp((window.height - 40) / kPanelHeight, 0.25f, 1.0f);
    g.scale = std::max(0.05f, std::min((window.height - 40) / kUpright,
                                       (window.width - kLeft - kBetween - kPanelWidth * g.panelScale - kRight) / 640));
    g.origin = engine::Vec2(kLeft, (window.height - kUpright * g.scale) / 2 + kGridDepth * g.scale);
    g.panelLeft = kLeft + 640 * g.scale + kBetween;
    if (pixels && pixels->width > 0) g.unitsPerPixel = window.width / pixels->width;
    return g;
}

float EditorGeometry::handleDiameter() const {
    // Smaller than a ball of size 5 where the field is small, never below a
    // finger's reach of 18 pixels nor above 22 units.
    return std::max(18 * unitsPerPixel, std::min(22.0f, 0.7f * 60 * scale));
}

std::pair<int, int> EditorGeometry::cellAt(engine::Vec2 windowPoint) const {
    const engine::Vec2 f = toField(windowPoint);
    return {static_cast<int>(std::lround(f.x / 64)), static_cast<int>(std::lround(-f.y / 64))};
}

engine::ScenePtr EditorLayer::createScene(const std::shared_ptr<EditorSession>& session) {
    auto scene = engine::Scene::create();
    auto layer = std::make_shared<EditorLayer>(session);
    scene->addChild(layer, 0, kTag);
    scene->setName("editor");  // what the trace calls it
    layer->initialize();
    return scene;
}

std::shared_ptr<EditorLayer> EditorLayer::fromScene(const engine::ScenePtr& scene) {
    return scene ? std::dynamic_pointer_cast<EditorLayer>(scene->childByTag(kTag)) : nullptr;
}

EditorLayer::EditorLayer(std::shared_ptr<EditorSession> session) : session_(std::move(session)) {}

void EditorLayer::initialize() {
    SoundManager::getInstance()->stopBgm();  // a play-test's music stays behind
    const engine::Director& director = engine::Director::instance();
    geometry_ = EditorGeometry::forWindow(director.winSize(), director.frameSize());
    buildField();
    buildPanel();
    drawBalls();
    NativeCodeLauncher::host().setUnsavedWork(session_->isModified());

    engine::EventDispatcher& dispatcher = engine::Director::instance().eventDispatcher();
    engine::TouchListener touch;
    touch.onBegan = [this](engine::Touch& t) { return onTouchBegan(t); };
    touch.onMoved = [this](engine::Touch& t) { onTouchMoved(t); };
    touch.onEnded = [this](engine::Touch& t) { onTouchEnded(t); };
    touch.onCancelled = [this](engine::Touch&) { gesture_ = Gesture::None; dragVelocity_.reset(); drawBalls(); };
    dispatcher.addTouchListener(std::move(touch), *this);
    engine::KeyListener keys;
    keys.onPressed = [this](engine::KeyCode key) { onKeyPressed(key); };
    keys.onReleased = [this](engine::KeyCode key) { onKeyReleased(key); };
    dispatcher.addKeyListener(std::move(keys), *this);
}

void EditorLayer::designSizeChanged(engine::Size from, engine::Size to) {
    Layer::designSizeChanged(from, to);
    // The field and the panel are built again; an alert on the layer stays.
    geometry_ = EditorGeometry::forWindow(to, engine::Director::instance().frameSize());
    buildField();
    buildPanel();
    drawBalls();
}

void EditorLayer::addButton(engine::Rect rect, const std::string& caption, std::function<void()> action,
                            std::function<bool()> enabled, bool chosen) {
    const bool on = enabled();
    const float u = geometry_.panelScale;
    const engine::Vec2 at = panelLayer_->position() + rect.origin * u;
    const engine::Rect onWindow(at.x, at.y, rect.size.width * u, rect.size.height * u);
    auto look = engine::ColorLayer::create(on ? (chosen ? kChosenColour : kButtonColour) : kOffColour,
                                           rect.size.width, rect.size.height);
    look->setPosition(rect.origin);
    panelLayer_->addChild(look);
    auto label = makeLabel(caption, panelText(kTextSize), on ? kText : kOffText);
    label->setPosition(rect.origin + engine::Vec2(rect.size.width / 2, rect.size.height / 2));
    panelLayer_->addChild(label, 1);
    buttons_.push_back({onWindow, std::move(action), std::move(enabled)});
}

float EditorLayer::panelText(float size) const {
    return geometry_.textSize(size * geometry_.panelScale) / geometry_.panelScale;
}

void EditorLayer::buildPanel() {
    if (panelLayer_) panelLayer_->removeFromParent();
    // The panel's own units: x from 0 to its width, y down from 0 at its top.
    panelLayer_ = engine::Node::create();
    panelLayer_->setPosition(geometry_.panelLeft, engine::Director::instance().winSize().height - 20);
    panelLayer_->setScale(geometry_.panelScale);
    addChild(panelLayer_, 10);
    buttons_.clear();
    const float left = 0, width = EditorGeometry::kPanelWidth;
    float y = 0;

    const std::string name = std::filesystem::path(session_->path()).filename().string();
    auto title = makeLabel(name + (session_->isModified() ? " *" : ""), panelText(kTextSize), kText);
    title->setDimensions(width, 0);
    title->setAnchorPoint(engine::Vec2(0, 1));
    title->setPosition(left, y);
    panelLayer_->addChild(title);
    y -= 40;

    // The panel's actions, top to bottom: one line each. Where the host lets
    // the player pick a file (a page), "Open" shares the line of "Save".
    auto always = [] { return true; };
    using Action = std::pair<std::string, std::function<void()>>;
    // Elsewhere (the desktop) "Save As" shares it instead.
    const Action saving{"Save", [this] { save(); }};
    const std::vector<std::vector<Action>> rows{
        {{"Play", [this] { playTest(); }}},
        canSaveAs() ? std::vector<Action>{saving, {"Save As", [this] { saveAs(); }}}
                    : std::vector<Action>{{"Open", [this] { open(); }}, saving},
    };
    for (const std::vector<Action>& row : rows) {
        y -= kButtonHeight;
        const float each = (width - kGap * float(row.size() - 1)) / float(row.size());
        for (size_t i = 0; i < row.size(); ++i)
            addButton(engine::Rect(left + float(i) * (each + kGap), y, each, kButtonHeight), row[i].first,
                      row[i].second, always);
        y -= kGap;
    }
    y -= kButtonHeight;
    const float half = (width - kGap) / 2;
    addButton(engine::Rect(left, y, half, kButtonHeight), "Undo", [this] { undo(); },
              [this] { return session_->canUndo(); });
    addButton(engine::Rect(left + half + kGap, y, half, kButtonHeight), "Redo", [this] { redo(); },
              [this] { return session_->canRedo(); });
    y -= kGap + kButtonHeight;
    addButton(engine::Rect(left, y, width, kButtonHeight), "Delete", [this] { deleteBall(); },
              [this] { return session_->selected().has_value(); });
    y -= kGap + kButtonHeight;
    addButton(engine::Rect(left, y, half, kButtonHeight), "Prove", [this] { prove(); }, always);
    addButton(engine::Rect(left + half + kGap, y, half, kButtonHeight), Utility::getLocalizedString("PUBLISH"),
              [this] { publish(); }, [this] { return canPublish(); });
    y -= kGap + 30;

    auto sizeCaption = makeLabel("Size", panelText(kTextSize), kText);
    sizeCaption->setAnchorPoint(engine::Vec2(0, 0));
    sizeCaption->setPosition(left, y);
    panelLayer_->addChild(sizeCaption);
    // The size strip: 0 to 9 in two rows of five.
    const std::optional<size_t> selected = session_->selected();
    const int shownSize = selected ? session_->balls()[*selected].size : session_->lastSize();
    const float cell = (width - 4 * 3) / 5;
    for (int size = kSizeRange.low; size <= kSizeRange.high; ++size) {
        const int row = size / 5, column = size % 5;
        engine::Rect rect(left + column * (cell + 3), y - (row + 1) * (cell + 3), cell, cell);
        addButton(rect, std::to_string(size), [this, size] { chooseSize(size); }, always, size == shownSize);
    }
    y -= 2 * (cell + 3) + 16;

    aboutLabel_ = makeLabel("", panelText(20), kText);  // drawBalls says what the selected ball is
    aboutLabel_->setDimensions(width, 0);
    aboutLabel_->setAnchorPoint(engine::Vec2(0, 1));
    aboutLabel_->setPosition(left, y);
    panelLayer_->addChild(aboutLabel_);
    y -= 90;

    countLabel_ = makeLabel("Balls " + std::to_string(session_->balls().size()) + " / " +
                                std::to_string(kMaxStageBalls),
                            panelText(kTextSize), kText);
    countLabel_->setAnchorPoint(engine::Vec2(0, 1));
    countLabel_->setPosition(left, y);
    panelLayer_->addChild(countLabel_);
    y -= 36;

    statusLabel_ = makeLabel(status_, panelText(18), engine::Color4{255, 210, 90, 255});
    statusLabel_->setDimensions(width, 0);
    statusLabel_->setAnchorPoint(engine::Vec2(0, 1));
    statusLabel_->setPosition(left, y);
    panelLayer_->addChild(statusLabel_);
}

void EditorLayer::changed(const char* what, bool made, const std::string& status) {
    Json::Value event;
    event["event"] = "edit";
    event["change"] = what;
    event["made"] = made;
    event["balls"] = Json::UInt64(session_->balls().size());
    event["file"] = session_->path();
    status_ = status;
    if (const auto& refusal = session_->refusal(); refusal && !made) {
        event["problem"] = refusal->message;
        if (status_.empty()) status_ = "Refused: " + refusal->message;
    }
    if (!status_.empty()) event["status"] = status_;
    trace::emit(event);
    NativeCodeLauncher::host().setUnsavedWork(session_->isModified());
    buildPanel();
    drawBalls();
}

void EditorLayer::playTest(std::optional<TrialDrop> drop) {
    if (const std::vector<BallProblem> left = session_->problems(); !left.empty()) {
        changed("play", false, "Cannot play: " + session_->describe(left.front()));
        return;
    }
    changed("play", true);
    std::shared_ptr<EditorSession> session = session_;
    Navigation::toTrial(session_->stage(), drop, [session] { Navigation::toEditor(session); }, keepClearing(session));
}

void EditorLayer::save() {
    std::string error;
    const bool saved = session_->save(error);
    changed("save", saved, saved ? "Saved " + session_->path() : "Cannot save: " + error);
}

void EditorLayer::open() {
    auto self = std::static_pointer_cast<EditorLayer>(shared_from_this());
    NativeCodeLauncher::host().pickPlayerFile(
        ".json,.csv", engine::FileUtils::kMaxReadBytes,
        [weak = std::weak_ptr<EditorLayer>(self)](const NativeHost::PickedFile& file) {
            if (auto layer = weak.lock(); layer && layer->isRunning()) layer->openPicked(file);
        });
}

void EditorLayer::openPicked(const NativeHost::PickedFile& file) {
    if (!file.error.empty()) {
        changed("open", false, "Cannot open " + file.name + ": " + file.error);
        return;
    }
    std::string error;
    std::shared_ptr<EditorSession> session = EditorSession::fromText(file.name, file.bytes, error);
    if (!session) {
        changed("open", false, "Cannot open " + error.substr(0, error.find('\n')));
        return;
    }
    auto take = [this, session] {
        changed("open", true);
        Navigation::toEditor(session);
    };
    if (!session_->isModified()) {
        take();
        return;
    }
    if (TarviAlert::isVisibleAlert()) return;
    auto alert = TarviAlert::getInstance();
    alert->setTitle("");
    alert->setText("Open " + file.name + " without saving the changes?", "Open", "Stay");
    alert->setCallback([take](int tag) {
        if (tag == 1) take();
    });
    alert->showAlert(this);
}

void EditorLayer::moveBy(int columns, int rows) {
    const std::optional<size_t> selected = session_->selected();
    if (!selected) return;
    const BallDescription& ball = session_->balls()[*selected];
    changed("move", session_->move(ball.px + columns, ball.py + rows));
}

void EditorLayer::undo() { changed("undo", session_->undo()); }

void EditorLayer::redo() { changed("redo", session_->redo()); }

void EditorLayer::deleteBall() { changed("delete", session_->remove()); }

void EditorLayer::chooseSize(int size) { changed("size", session_->setSize(size)); }

void EditorLayer::onEnter() {
    Layer::onEnter();
    // Closing the window asks as leaving does, on the play-tests started from
    // here too: the handler stays after this screen has gone.
    engine::Director::instance().setQuitRequestHandler([session = session_] { return askToLeave(session); });
}

bool EditorLayer::askToLeave(const std::shared_ptr<EditorSession>& session, std::function<void()> wayOut) {
    engine::Director& director = engine::Director::instance();
    if (!wayOut) wayOut = [] { engine::Director::instance().end(); };
    if (!session->isModified()) {
        wayOut();
        return true;
    }
    if (TarviAlert::isVisibleAlert()) return false;  // asked already, or another question is open
    engine::Scene* scene = director.runningScene();
    if (!scene) return false;
    auto alert = TarviAlert::getInstance();
    alert->setTitle("");
    alert->setText("Save the changes to " + std::filesystem::path(session->path()).filename().string() +
                       " before leaving?",
                   "Save", "Stay", "Don't save");
    alert->setCallback([session, wayOut](int tag) {
        if (tag == TarviAlert::kRightTag) {
            std::string error;
            if (!session->save(error)) {
                // Nothing is lost: the program goes on, and says why (once this alert has gone).
                engine::Director::instance().mainThreadQueue()->post([error] {
                    auto alert = TarviAlert::getInstance();
                    alert->setTitle("");
                    alert->setText("Cannot save: " + error, "OK");
                    alert->showAlert(engine::Director::instance().runningScene());
                });
                return;
            }
        } else if (tag != TarviAlert::kLeftTag) {
            return;  // stay
        }
        NativeCodeLauncher::host().setUnsavedWork(false);  // saved, or the player chose to lose it
        wayOut();
    });
    alert->showAlert(scene);
    return false;
}

void EditorLayer::onKeyPressed(engine::KeyCode key) {
    if (TarviAlert::isVisibleAlert() || isProving()) return;
    if (key == engine::KeyCode::Back) backPressed_ = true;
    if (const int digit = engine::digitOfKey(key); digit >= 0) {
        chooseSize(digit);
        return;
    }
    switch (key) {
        case engine::KeyCode::Delete: deleteBall(); break;
        case engine::KeyCode::Undo: undo(); break;
        case engine::KeyCode::Redo: redo(); break;
        case engine::KeyCode::Save: save(); break;
        case engine::KeyCode::SaveAs: saveAs(); break;
        case engine::KeyCode::Enter: playTest(); break;
        // The arrows move the selected ball one cell; up is towards the field (py counts down).
        case engine::KeyCode::Left: moveBy(-1, 0); break;
        case engine::KeyCode::Right: moveBy(1, 0); break;
        case engine::KeyCode::Up: moveBy(0, -1); break;
        case engine::KeyCode::Down: moveBy(0, 1); break;
        default: break;
    }
}

void EditorLayer::onKeyReleased(engine::KeyCode key) {
    if (key != engine::KeyCode::Back) return;
    // Only an Escape pressed here leaves: not the one that closed an alert.
    const bool pressedHere = backPressed_;
    backPressed_ = false;
    if (!pressedHere || TarviAlert::isVisibleAlert() || isProving()) return;
    leave();
}
