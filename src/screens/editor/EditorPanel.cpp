// The editor's panel and HUD: where the field and the panel go on a window,
// the panel's buttons in the game's look, and the texts over the field's top.

#include <json/value.h>

#include <algorithm>
#include <cmath>
#include <filesystem>

#include "engine/scene/Director.h"
#include "layout/FieldPhysics.h"
#include "screens/editor/EditorLayer.h"
#include "screens/editor/EditorLook.h"
#include "screens/editor/StageNames.h"
#include "services/Trace.h"
#include "stagedoc/StageRanges.h"

namespace {

constexpr float kGridDepth = 576, kUpright = 1136 + 576;  // the grid's nine rows below the field
constexpr float kMargin = 20, kBetween = 16, kLeastSide = 12;
constexpr float kButtonTextSize = 24;  // panel units
/// The HUD's least text size in design units: text is drawn at the design
/// size and scaled to the window, so smaller text blurs on a wide window.
constexpr float kLeastHudText = 9;

}  // namespace

EditorGeometry EditorGeometry::forWindow(engine::Size window, std::optional<engine::Size> pixels, size_t buttons) {
    const float unitsPerPixel = pixels && pixels->width > 0 ? window.width / pixels->width : 1;
    const float usable = std::max(1.0f, window.height - 2 * kMargin);
    // Buttons never taller than kMostButtonPixels, nor larger than their own units.
    const float mostPanelScale = std::min(1.0f, kMostButtonPixels * unitsPerPixel / kButtonHeight);
    buttons = std::max<size_t>(buttons, 1);
    std::optional<EditorGeometry> best;
    // One column (a phone held upright) up to four (a wide window): the most
    // field, then the largest buttons, then the fewest columns.
    for (int columns = 1; columns <= 4; ++columns) {
        const size_t rows = (buttons + size_t(columns) - 1) / size_t(columns);
        const float panelHeight = float(rows) * (kButtonHeight + kButtonGap) - kButtonGap;
        const float panelWidth = float(columns) * (kButtonWidth + kButtonGap) - kButtonGap;
        EditorGeometry g;
        g.unitsPerPixel = unitsPerPixel;
        g.panelColumns = columns;
        g.panelScale = std::max(0.05f, std::min(usable / panelHeight, mostPanelScale));
        const float panelOnWindow = panelWidth * g.panelScale;
        g.scale = std::max(0.05f, std::min(usable / kUpright,
                                           (window.width - 2 * kLeastSide - kBetween - panelOnWindow - 20) / 640));
        // The field (with room for the row numbers on its left) and the panel, centred across.
        const float together = 20 + 640 * g.scale + kBetween + panelOnWindow;
        const float left = std::max(kLeastSide, (window.width - together) / 2) + 20;
        g.origin = engine::Vec2(left, (window.height - kUpright * g.scale) / 2 + kGridDepth * g.scale);
        g.panelLeft = left + 640 * g.scale + kBetween / 2;
        g.panelOrigin = engine::Vec2(left + 640 * g.scale + kBetween, (window.height + panelHeight * g.panelScale) / 2);
        if (!best || g.scale > best->scale * 1.02f ||
            (g.scale >= best->scale * 0.98f && g.panelScale > best->panelScale * 1.02f))
            best = g;
    }
    return *best;
}

engine::Rect EditorGeometry::buttonRect(size_t index) const {
    const size_t row = index / size_t(panelColumns), column = index % size_t(panelColumns);
    const float x = panelOrigin.x + float(column) * (kButtonWidth + kButtonGap) * panelScale;
    const float top = panelOrigin.y - float(row) * (kButtonHeight + kButtonGap) * panelScale;
    return engine::Rect(x, top - kButtonHeight * panelScale, kButtonWidth * panelScale, kButtonHeight * panelScale);
}

float EditorGeometry::handleDiameter() const {
    // Smaller than a ball of size 5 where the field is small, never below a
    // finger's reach of 18 pixels nor above 22 units.
    return std::max(18 * unitsPerPixel, std::min(22.0f, 0.7f * 60 * scale));
}

float EditorGeometry::handleReach() const {
    // A fingertip's 44 pixels: the handle takes only drags, so a tap inside
    // its reach still reaches the cell or the ball below.
    return std::max(handleDiameter(), 44 * unitsPerPixel);
}

std::pair<int, int> EditorGeometry::cellAt(engine::Vec2 windowPoint) const {
    const engine::Vec2 f = toField(windowPoint);
    return {static_cast<int>(std::lround(f.x / 64)), static_cast<int>(std::lround(-f.y / 64))};
}

std::vector<EditorLayer::PanelAction> EditorLayer::panelActions() {
    auto always = [] { return true; };
    auto withBall = [this] { return session_->selected().has_value(); };
    auto withBalls = [this] { return !session_->balls().empty(); };
    std::vector<PanelAction> actions{
        {"EDITOR_PLAY", [this] { playTest(); }, always},
        {"EDITOR_PROVE", [this] { prove(); }, always},
        {"PUBLISH", [this] { publish(); }, [this] { return canPublish(); }},
        {"EDITOR_SAVE", [this] { save(); }, always},
        // Where the host lets the player pick a file (a page) "Open", elsewhere (the desktop) "Save As".
        canSaveAs() ? PanelAction{"EDITOR_SAVE_AS", [this] { saveAs(); }, always}
                    : PanelAction{"EDITOR_OPEN", [this] { open(); }, always},
        {"EDITOR_UNDO", [this] { undo(); }, [this] { return session_->canUndo(); }},
        {"EDITOR_REDO", [this] { redo(); }, [this] { return session_->canRedo(); }},
        {"EDITOR_DUPLICATE", [this] { duplicateBall(); }, withBall},
        {"EDITOR_MIRROR", [this] { mirrorBall(); }, withBall},
        {"EDITOR_DELETE", [this] { deleteBall(); }, withBall},
        {"EDITOR_CLEAR_ALL", [this] { clearAll(); }, withBalls},
        {"EDITOR_SIZE_DOWN", [this] { stepSize(-1); }, always},
        {"EDITOR_SIZE_UP", [this] { stepSize(1); }, always},
        {"EDITOR_NAME", [this] { nameStage(); }, always},
        {"EDITOR_HELP", [this] { showTutorial(); }, always},
    };
    return actions;
}

void EditorLayer::addButton(engine::Node& parent, const std::string& key, engine::Rect rect,
                            std::function<void()> action, std::function<bool()> enabled, bool chosen) {
    // Drawn at the panel's own units and scaled, so that the caption keeps its readable size.
    const float u = geometry_.panelScale;
    const float text = geometry_.textSize(kButtonTextSize * u) / u;
    auto look = editorlook::button(engine::Size(rect.size.width / u, rect.size.height / u), editorlook::text(key),
                                   text, enabled(), chosen);
    look->setScale(u);
    look->setPosition(rect.origin);
    parent.addChild(look);
    buttons_.push_back({key, rect, std::move(action), std::move(enabled)});
}

void EditorLayer::buildPanel() {
    if (panelLayer_) panelLayer_->removeFromParent();
    panelLayer_ = engine::Node::create();
    addChild(panelLayer_, 10);
    buttons_.clear();
    const std::vector<PanelAction> actions = panelActions();
    for (size_t i = 0; i < actions.size(); ++i)
        addButton(*panelLayer_, actions[i].key, geometry_.buttonRect(i), actions[i].action, actions[i].enabled);
    buildHud();
    buildTutorial();  // its buttons are looked at before the panel's
}

void EditorLayer::buildHud() {
    if (hudLayer_) hudLayer_->removeFromParent();
    hudLayer_ = engine::Node::create();
    addChild(hudLayer_, 8);
    const float k = geometry_.scale;
    const float width = 640 * k - 24;
    engine::Vec2 at = geometry_.toWindow({12, field::kHeight - 12});
    auto line = [&](engine::LabelPtr label) {
        label->setDimensions(width, 0);
        label->setAnchorPoint(engine::Vec2(0, 1));
        label->setPosition(at);
        hudLayer_->addChild(label);
        at.y -= label->contentSize().height + 6;
        return label;
    };
    const std::string name = stageName(session_->path());
    const std::string file = std::filesystem::path(session_->path()).filename().string();
    nameLabel_ = line(editorlook::label((name.empty() ? file : name) + (session_->isModified() ? " *" : ""),
                                        geometry_.textSize(std::max(kLeastHudText, 40 * k))));
    const std::optional<size_t> selected = session_->selected();
    const int shownSize = selected ? session_->balls()[*selected].size : session_->lastSize();
    countLabel_ = line(editorlook::label(editorlook::text("EDITOR_BALLS", {std::to_string(session_->balls().size()),
                                                                           std::to_string(kMaxStageBalls),
                                                                           std::to_string(shownSize)}),
                                         geometry_.textSize(std::max(kLeastHudText, 28 * k)), editorlook::kWhite));
    aboutLabel_ = line(editorlook::label("", geometry_.textSize(std::max(kLeastHudText, 26 * k)), editorlook::kWhite));  // drawBalls fills it
    aboutLabel_->setString(editorlook::text("EDITOR_NO_BALL"));
    at.y -= aboutLabel_->contentSize().height;  // room for the selected ball's two lines
    statusLabel_ = line(editorlook::label(status_, geometry_.textSize(std::max(kLeastHudText, 26 * k)), editorlook::kStatus));
}

void EditorLayer::traceLayout() const {
    // Each button's box as shares of the window, from its top-left corner, so
    // that a host's tests find them at any pixel ratio.
    const engine::Size w = engine::Director::instance().winSize();
    Json::Value event;
    event["event"] = "editorLayout";
    event["buttons"] = Json::Value(Json::arrayValue);
    for (const Button& b : buttons_) {
        Json::Value box;
        box["key"] = b.key;
        box["x"] = b.rect.origin.x / w.width;
        box["y"] = 1 - (b.rect.origin.y + b.rect.size.height) / w.height;
        box["width"] = b.rect.size.width / w.width;
        box["height"] = b.rect.size.height / w.height;
        event["buttons"].append(box);
    }
    BallDescription corner;  // the grid's top-left cell, and the next cell's offset
    corner.px = 1;
    corner.py = 0;
    const engine::Vec2 first = geometry_.toWindow(field::ballStart(corner));
    event["cell"]["x"] = first.x / w.width;
    event["cell"]["y"] = 1 - first.y / w.height;
    event["cell"]["step"] = 64 * geometry_.scale / w.width;
    event["cell"]["stepDown"] = 64 * geometry_.scale / w.height;
    trace::emit(event);
}

std::optional<engine::Rect> EditorLayer::buttonRect(const std::string& key) const {
    for (const Button& button : buttons_)
        if (button.key == key) return button.rect;
    return std::nullopt;
}
