/*
 * Runs a stage's drop grid in the background and shows the outcome as a map that can be tapped.
 * Two members hold the state: prover_ is the run in progress, shown_ the proof on display, and
 * build() draws the map when shown_ is set and the progress bar otherwise. start() makes the run
 * and schedules poll(), which moves the bar each frame until a report is in; finish() then turns
 * the report into shown_, ends the run and rebuilds. A run that cannot be had goes through
 * finish() too, as a report with only an error. Cancel, Close and a tap on a lit drop end in
 * leave(), and onExit() stops whatever run is left.
 */
#include "screens/editor/ProveLayer.h"

#include <json/value.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <thread>

#include "engine/platform/Platform.h"
#include "engine/scene/Director.h"
#include "engine/scene/Sprite.h"
#include "engine/scene/Texture.h"
#include "screens/editor/EditorLayer.h"
#include "screens/editor/EditorLook.h"
#include "solving/StageCurve.h"
#include "services/Trace.h"

namespace {

constexpr engine::Color4 kShade{0, 0, 0, 240}, kBarBack{0, 60, 36, 255}, kBarFill{255, 208, 64, 255};
constexpr float kMargin = 16, kBarHeight = 20;
constexpr int kGapCells = 3;       // between panels side by side, in cells
constexpr float kLabelRoom = 30;   // above each panel, for its label

/// The grid solve plays and "no drop clears" is said of.
/// Design units per point of the window (a CSS pixel in a page).
float unitsPerPixel() {
    // A window 1280 units wide shown 640 points wide gives 2 units per pixel. A width of 0 falls
    // back to 1, so that the sizes worked out from it stay finite.
    const float points = EditorLayer::framePoints().width;
    return points > 0 ? engine::Director::instance().winSize().width / points : 1;
}

/// A button's height: a fingertip's 46 pixels, and at least 40 units.
float buttonHeight() { return std::max(40.0f, 46 * unitsPerPixel()); }
// At 1 unit per pixel the height is 46 and 2.2 times that only 101.2, so the floor of 160 holds;
// at 2 units per pixel the height is 92 and the width 202.4.
float buttonWidth() { return std::max(160.0f, 2.2f * buttonHeight()); }

// A default-built DropGridShape is the full grid, the same value that proveFullGrid() assigns.
bool isFullGrid(const DropGridShape& grid) { return grid.sameDrops(DropGridShape{}); }

/// A count with a thin space between its thousands: 19 683.
std::string countText(size_t n) {
    const std::string digits = std::to_string(n);
    std::string spaced;
    for (size_t i = 0; i < digits.size(); ++i) {
        // The digits still to come decide: in 19683 three remain at i = 2, so the gap goes before
        // the 6. The test i > 0 keeps a number such as 683 from starting with a gap.
        if (i > 0 && (digits.size() - i) % 3 == 0) spaced += ' ';
        spaced += digits[i];
    }
    return spaced;
}

/// A step of the grid as written: 8, 0.1, 0.4.
std::string stepText(double step) {
    char text[32];
    // %g drops trailing zeros, so 8.0 is written as 8.
    std::snprintf(text, sizeof text, "%g", step);
    return text;
}

std::string percentText(double share) {
    char text[32];
    // Takes a share from 0 to 1: 0.1234 becomes 12.34%.
    std::snprintf(text, sizeof text, "%.2f%%", 100 * share);
    return text;
}

}  // namespace

// Returned by reference so that finish() can replace it. It outlives each layer, and a layer still
// showing an older proof keeps that one through its own shared_ptr.
std::shared_ptr<const ProveLayer::Proof>& ProveLayer::lastProof() {
    thread_local std::shared_ptr<const Proof> proof;
    return proof;
}

std::shared_ptr<ProveLayer> ProveLayer::create(StageSource stage, DropGridShape grid, DropPlayerFactory players,
                                               PlayDrop onPlay) {
    auto layer = std::make_shared<ProveLayer>(std::move(stage), std::move(grid), std::move(players), std::move(onPlay));
    // Kept out of the constructor because shared_from_this() has no owner to hand out until
    // make_shared has returned.
    layer->initialize();
    return layer;
}

ProveLayer::ProveLayer(StageSource stage, DropGridShape grid, DropPlayerFactory players, PlayDrop onPlay)
    : stage_(std::move(stage)), grid_(std::move(grid)), players_(std::move(players)), onPlay_(std::move(onPlay)) {}

ProveLayer::~ProveLayer() = default;  // the prover cancels its run

void ProveLayer::initialize() {
    const std::shared_ptr<const Proof>& last = lastProof();
    // Both the stage and the drops must match, or the map would describe another stage or grid. A
    // failed proof is never found here, since finish() keeps only those without an error.
    if (last && last->stage == stage_ && last->grid.sameDrops(grid_)) shown_ = last;
    else start();
    engine::TouchListener touch;
    touch.swallow = true;  // the editor below takes no touch while this shows
    touch.onBegan = [this](engine::Touch& t) { return onTouchBegan(t); };
    touch.onEnded = [this](engine::Touch& t) { onTouchEnded(t); };
    engine::EventDispatcher& dispatcher = engine::Director::instance().eventDispatcher();
    dispatcher.addTouchListener(std::move(touch), *this);
    // The back key (Escape) is Cancel or Close, when it is let go (as the
    // editor leaves on it then). The layer goes at the next frame, so that no
    // other listener of this key sees the editor without it and leaves too.
    engine::KeyListener keys;
    keys.onReleased = [this](engine::KeyCode key) {
        if (key != engine::KeyCode::Back) return;
        if (prover_) prover_->cancel();
        // prover_ is looked at again when the callback runs: if poll() has taken in the report by
        // then, there is nothing left to cancel and the layer simply closes. The run itself was
        // already told to stop above, without waiting for that frame.
        scheduleOnce("leave", [this](float) {
            if (prover_) cancel();
            else close();
        }, 0);
    };
    dispatcher.addKeyListener(std::move(keys), *this);
    build();
}

// A missing platform counts as one with worker threads and a screen. When grid_.jobs is 0 it is
// filled in from the cores: 8 cores give 7 jobs, and an unknown count, reported as 0, is raised to
// 2 and gives 1.
void ProveLayer::start() {
    engine::Platform* platform = engine::Director::instance().platform();
    const bool headless = platform && platform->isHeadless();
    if (platform && !platform->hasWorkerThreads()) {
        // No worker threads (a page): the runs the program installed.
        if (const ProofRunFactory& elsewhere = elsewhereProofRuns()) prover_ = elsewhere(stage_, grid_, 3);
    } else {
        // One core stays with the frames.
        if (grid_.jobs == 0) grid_.jobs = int(std::max(2u, std::thread::hardware_concurrency()) - 1);
        auto prover = std::make_unique<Prover>(grid_, players_, 3, headless ? Prover::Pace::Paced : Prover::Pace::Free);
        // A plain pointer to the object prover_ is about to own, taken before the move because
        // ProofRun, the type prover_ holds, is not the one that is paced. It owns nothing, and
        // poll() checks prover_ before using it.
        if (headless) paced_ = prover.get();
        prover_ = std::move(prover);
    }
    if (prover_) {
        Json::Value event;
        event["event"] = "proving";
        event["drops"] = Json::UInt64(grid_.dropCount());
        event["full"] = isFullGrid(grid_);
        trace::emit(event);
        schedule("prove", [this](float) { poll(); });
    } else {
        // The failure takes the usual way through finish(), so buildMap() shows the message and
        // its Close button.
        GridReport none;
        none.error = editorlook::text("EDITOR_NO_WORKERS");
        finish(none);
    }
}

// Does nothing while a run is going. The old state is cleared before start(), not after, because
// start() may set shown_ at once through finish() when no run can be made; frames_ goes back to 0
// since the allowance counts from the start of a run.
void ProveLayer::proveFullGrid() {
    if (prover_) return;
    grid_ = DropGridShape{};
    shown_.reset();
    paced_ = nullptr;
    frames_ = 0;
    start();
    build();
}

double ProveLayer::progress() const { return prover_ ? prover_->progress() : 1.0; }

void ProveLayer::poll() {
    if (!prover_) return;
    if (paced_) {
        ++frames_;
        // The allowance is a running total, not a share per frame: 256 drops after the first
        // frame, 768 after the third. Waiting for the same total makes the progress of a frame
        // independent of how fast the workers are.
        paced_->allow(frames_ * kHeadlessDropsPerFrame);
        paced_->waitForPlayed(frames_ * kHeadlessDropsPerFrame);
    }
    const GridReport* report = prover_->report();
    if (!report) {
        // Only the size and the text change here; the nodes stay until the next build(). With a
        // bar 600 units wide, a quarter played gives a fill of 150.
        if (fill_) fill_->setContentSize(engine::Size(barWidth_ * float(prover_->progress()), kBarHeight));
        if (percent_) percent_->setString(percentText(prover_->progress()));
        return;
    }
    finish(*report);
}

void ProveLayer::finish(const GridReport& report) {
    // The report is copied before prover_ is reset, because the reference may point into the run
    // that the reset destroys. Everything below reads the copy.
    auto proof = std::make_shared<Proof>(Proof{stage_, grid_, report});
    prover_.reset();
    paced_ = nullptr;
    Json::Value event;
    event["event"] = "proved";
    event["cleared"] = proof->report.cleared;
    event["tried"] = proof->report.tried;
    event["full"] = isFullGrid(proof->grid);
    if (!proof->report.error.empty()) event["error"] = proof->report.error;
    trace::emit(event);
    unschedule("prove");
    // A failed proof is not kept, so opening the layer again makes a new attempt instead of
    // repeating the error.
    if (proof->report.error.empty()) lastProof() = proof;
    shown_ = std::move(proof);
    build();
}

void ProveLayer::build() {
    // Each build starts from nothing. fill_ and percent_ are dropped with the children, or poll()
    // would go on updating nodes that are no longer on show.
    removeAllChildren();
    fill_.reset();
    percent_.reset();
    const engine::Size w = engine::Director::instance().winSize();
    addChild(engine::ColorLayer::create(kShade, w.width, w.height), -1);
    if (shown_) buildMap();
    else buildProgress();
}

engine::LabelPtr ProveLayer::addLabel(const std::string& text, float size, engine::Vec2 at, engine::Vec2 anchor) {
    // Never below the readable 12 pixels.
    auto label = editorlook::label(text, std::max(size, 12 * unitsPerPixel()), editorlook::kWhite);
    label->setAnchorPoint(anchor);
    label->setPosition(at);
    addChild(label, 2);
    return label;
}

// Draws the button and records its rectangle, but attaches no action: onTouchEnded() compares
// touches with button_. A second call replaces the first rectangle, which buildMap() has to allow
// for.
void ProveLayer::addButton(engine::Rect rect, const std::string& caption) {
    auto look = editorlook::button(rect.size, caption, std::max(22.0f, 12 * unitsPerPixel()));
    look->setPosition(rect.origin);
    addChild(look, 1);
    button_ = rect;
}

void ProveLayer::buildProgress() {
    const engine::Size w = engine::Director::instance().winSize();
    const engine::Vec2 middle(w.width / 2, w.height / 2);
    addLabel(editorlook::text("EDITOR_PROVING", {std::to_string(grid_.dropCount())}), 24, middle + engine::Vec2(0, 56),
             engine::Vec2(0.5f, 0.5f));
    barWidth_ = w.width * 0.6f;
    const engine::Vec2 barOrigin(middle.x - barWidth_ / 2, middle.y);
    auto back = engine::ColorLayer::create(kBarBack, barWidth_, kBarHeight);
    back->setPosition(barOrigin);
    addChild(back, 1);
    // Starts at the present progress rather than 0, as a change of design size rebuilds this view
    // in the middle of a run.
    auto fill = engine::ColorLayer::create(kBarFill, barWidth_ * float(progress()), kBarHeight);
    fill->setPosition(barOrigin);
    addChild(fill, 2);
    fill_ = fill;
    percent_ = addLabel(percentText(progress()), 20, middle + engine::Vec2(0, -18), engine::Vec2(0.5f, 0.5f));
    addButton(engine::Rect(middle.x - buttonWidth() / 2, middle.y - 48 - buttonHeight(), buttonWidth(), buttonHeight()),
              editorlook::text("EDITOR_CANCEL"));
}

void ProveLayer::buildMap() {
    const engine::Director& director = engine::Director::instance();
    const engine::Size w = director.winSize();
    const GridReport& report = shown_->report;
    const float top = w.height - kMargin;
    // An error report has no map, so this returns before layout_ is worked out; indexAt() turns
    // such reports away as well.
    if (!report.error.empty()) {
        addLabel(editorlook::text("EDITOR_CANNOT_PROVE", {report.error}), 20, engine::Vec2(w.width / 2, w.height / 2), engine::Vec2(0.5f, 0.5f))
            ->setDimensions(w.width - 2 * kMargin, 0);
        addButton(engine::Rect(w.width / 2 - buttonWidth() / 2, kMargin, buttonWidth(), buttonHeight()),
                  editorlook::text("EDITOR_CLOSE"));
        return;
    }
    addLabel(editorlook::text("EDITOR_CLEAR_RATE", {clearRateText(report)}), 24, engine::Vec2(w.width / 2, top),
             engine::Vec2(0.5f, 1));
    // Beside the built-in stages proved on the same grid.
    const std::optional<int> alike = StageCurve::shipped().nearestStage(shown_->grid, report);
    addLabel(alike ? editorlook::text("EDITOR_AS_HARD_AS", {std::to_string(*alike)}) : "", 22,
             engine::Vec2(w.width / 2, top - 34), engine::Vec2(0.5f, 1))
        ->setTextColor(editorlook::kGreen);

    // The map's cells as large as the window allows, the panels side by side
    // or one above the other, whichever gives the larger cells, and drawn at
    // about one picture pixel per window pixel so that they stay sharp. Each
    // panel's label stands above it.
    const DropGridShape& grid = shown_->grid;
    const float panels = float(grid.sizeTags.size()), nx = float(grid.xCount()), na = float(grid.atCount());
    const float mapTop = top - 74, mapBottom = kMargin + buttonHeight() + 60;
    const float width = w.width - 2 * kMargin, height = mapTop - mapBottom;
    // For 3 panels of 20 by 10 cells in an area of 660 by 330, side by side takes 66 cells across
    // and gives min(10, 30) = 10. Stacked gives min(33, (330 - 90) / 30) = 8, so side by side
    // wins.
    const float sideCell = std::min(width / (panels * nx + (panels - 1) * kGapCells), (height - kLabelRoom) / na);
    const float stackedCell = std::min(width / nx, (height - panels * kLabelRoom) / (panels * na));
    const bool stacked = stackedCell > sideCell;
    // In a very low window the height left can be zero or less; the floor keeps the cell, and with
    // it mapScale_, above zero for the divisions that follow.
    const float cellUnits = std::max(0.25f, stacked ? stackedCell : sideCell);
    const engine::Platform* platform = director.platform();
    const float pixelsPerUnit = platform && w.width > 0 ? platform->frameSize().width / w.width : 1;
    // Cells are whole picture pixels, rounded up, and mapScale_ brings them back to the wanted
    // size: 10 units at 1.25 pixels per unit make 12.5, so 13 pixels drawn at a scale of 10/13.
    layout_.cell = std::max(1, int(std::ceil(cellUnits * pixelsPerUnit)));
    mapScale_ = cellUnits / float(layout_.cell);
    layout_.stacked = stacked;
    // The gap is counted in picture pixels. Stacked panels need room for a label between them, so
    // its 30 units are converted: at a scale of 0.5 they are 60 pixels.
    layout_.gap = stacked ? int(std::ceil(kLabelRoom / mapScale_)) : kGapCells * layout_.cell;
    const ClearMapPicture picture = drawClearMap(grid, report, layout_);
    mapOrigin_ = engine::Vec2((w.width - float(picture.width) * mapScale_) / 2, mapTop - kLabelRoom);
    auto sprite = engine::Sprite::create(engine::Texture::fromPixels(picture.width, picture.height, picture.rgba));
    sprite->setAnchorPoint(engine::Vec2(0, 1));
    sprite->setScale(mapScale_);
    sprite->setPosition(mapOrigin_);
    addChild(sprite, 1);

    for (size_t s = 0; s < grid.sizeTags.size(); ++s) {
        // Picture rows count downwards and window y upwards, hence the minus sign. The 6 units
        // lift the label clear of its panel's top edge.
        const engine::Vec2 at = mapOrigin_ + engine::Vec2((float(layout_.panelLeft(grid, s)) + float(layout_.panelWidth(grid)) / 2) * mapScale_,
                                                          -float(layout_.panelTop(grid, s)) * mapScale_ + 6);
        addLabel(editorlook::text("EDITOR_SIZE_RATE", {std::to_string(grid.sizeTags[s]),
                                                        percentText(report.sizeClearRate(grid, s))}),
                 20, at,
                 engine::Vec2(0.5f, 0));
    }
    const float mapLow = mapOrigin_.y - float(picture.height) * mapScale_;
    // Which grid was played: only the full one can say that no drop clears.
    const bool full = isFullGrid(grid);
    addLabel(editorlook::text("EDITOR_GRID_AXES", {stepText(grid.xStep), stepText(grid.atMax), stepText(grid.atStep)}),
             18, engine::Vec2(w.width / 2, mapLow - 8), engine::Vec2(0.5f, 1));
    addLabel(full ? editorlook::text("EDITOR_FULL_GRID_PLAYED", {countText(grid.dropCount())})
                  : editorlook::text("EDITOR_COARSE_GRID_PLAYED",
                                     {countText(grid.dropCount()), countText(DropGridShape{}.dropCount())}),
             18, engine::Vec2(w.width / 2, mapLow - 32), engine::Vec2(0.5f, 1));
    addLabel(editorlook::text(report.cleared ? "EDITOR_TAP_LIT" : full ? "EDITOR_NO_CLEAR" : "EDITOR_NO_CLEAR_COARSE"),
             18, engine::Vec2(w.width / 2, mapLow - 56), engine::Vec2(0.5f, 1));
    const bool offerFull = !report.cleared && !full;
    // Two buttons stand on either side of the middle, 16 units apart; Close alone is centred.
    const float left = offerFull ? w.width / 2 - buttonWidth() - 8 : w.width / 2 - buttonWidth() / 2;
    addButton(engine::Rect(left, kMargin, buttonWidth(), buttonHeight()), editorlook::text("EDITOR_CLOSE"));
    // Emptied when there is no offer, so that the area of an earlier one does not stay behind.
    fullButton_ = offerFull ? engine::Rect(w.width / 2 + 8, kMargin, buttonWidth(), buttonHeight()) : engine::Rect();
    if (offerFull) {
        // addButton() overwrites button_, so the rectangle of Close is put back afterwards;
        // otherwise a tap on the full grid's button would close the map.
        const engine::Rect close = button_;
        addButton(fullButton_, editorlook::text("EDITOR_FULL_GRID"));
        button_ = close;
    }
}

std::optional<size_t> ProveLayer::indexAt(engine::Vec2 windowPoint) const {
    if (!shown_ || !shown_->report.error.empty()) return std::nullopt;
    // Floor and not a plain cast: a point 0.4 pixels left of the map must give column -1, where a
    // cast would give 0 and pick a drop in the first column.
    return layout_.dropAt(shown_->grid, int(std::floor((windowPoint.x - mapOrigin_.x) / mapScale_)),
                          int(std::floor((mapOrigin_.y - windowPoint.y) / mapScale_)));
}

std::optional<Drop> ProveLayer::dropAt(engine::Vec2 windowPoint) const {
    const std::optional<size_t> i = indexAt(windowPoint);
    if (!i) return std::nullopt;
    return shown_->grid.drop(*i);
}

bool ProveLayer::onTouchBegan(const engine::Touch&) { return true; }

void ProveLayer::onTouchEnded(const engine::Touch& touch) {
    auto self = shared_from_this();  // leaving removes this layer from the editor
    if (button_.contains(touch.location)) {
        if (prover_) cancel();
        else close();
        return;
    }
    // fullButton_ keeps its rectangle while the full grid is being played, so only the test of
    // prover_ tells that the button is not on show.
    if (!prover_ && fullButton_.contains(touch.location)) {
        proveFullGrid();
        return;
    }
    const std::optional<size_t> i = indexAt(touch.location);
    // An index exists only while a map without an error shows, so shown_ can be read after the
    // first test. Dark cells do nothing.
    if (!i || shown_->report.results[*i] != DropResult::Cleared) return;
    // The drop, the grid and the callback are copied before leave(), and the callback is called
    // last, when the layer has already been removed.
    const Drop drop = shown_->grid.drop(*i);
    const DropGridShape grid = shown_->grid;
    std::function<void(const Drop&, const DropGridShape&)> play = onPlay_;
    leave();
    if (play) play(drop, grid);
}

void ProveLayer::cancel() {
    // Traced before the run is dropped, because progress() answers 1 as soon as prover_ is null.
    Json::Value event;
    event["event"] = "prove-cancelled";
    event["played"] = progress();
    trace::emit(event);
    if (prover_) prover_->cancel();
    prover_.reset();
    leave();
}

void ProveLayer::close() { leave(); }

// Removal may release the last owner of this layer, so callers must not touch its members
// afterwards unless they hold a shared_ptr to it.
void ProveLayer::leave() {
    unschedule("prove");
    removeFromParent();
}

void ProveLayer::onExit() {
    // A scene change while proving (the window closed, the editor left) ends the run.
    if (prover_) prover_->cancel();
    prover_.reset();
    Layer::onExit();
}

void ProveLayer::designSizeChanged(engine::Size from, engine::Size to) {
    Layer::designSizeChanged(from, to);
    // Lays the present view out again for the new window size; the run and its progress are not
    // touched.
    build();
}
