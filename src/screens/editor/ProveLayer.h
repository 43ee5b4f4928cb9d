#pragma once
// The editor's proof of its stage, over the editor: the solve grid played on
// worker threads while a progress bar with "Cancel" shows how far it is, then
// the clear map (a panel per ball size, the drop's x across, the lift time
// down, the clearing drops lit) with each size's clear rate and the whole
// grid's, and which grid it is. A tap on a lit drop hands it to the editor,
// which plays it on trial. Only the full grid's map says that no drop clears;
// a coarser one without a clearing drop offers the full grid.
//
// Where the platform has no worker threads (a page), the run is one the
// program installed (elsewhereProofRuns: the page's Web Worker); without one
// the map says that the stage cannot be proved here.
//
// The frames go on while the workers play. A headless run (a virtual clock
// and replays that must give the same pictures every time) paces them
// instead: each frame lets kHeadlessDropsPerFrame more drops be played and
// waits for them. The last map made is kept, so proving an unchanged stage
// again (after playing one of its drops) shows it at once.

#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "engine/base/Geometry.h"
#include "engine/event/Events.h"
#include "engine/scene/Label.h"
#include "engine/scene/Layer.h"
#include "solving/ClearMap.h"
#include "solving/Prover.h"

class ProveLayer : public engine::Layer {
public:
    /// Tag of the layer in the editor.
    static constexpr int kTag = 924;
    /// Drops a headless frame lets the workers play.
    static constexpr size_t kHeadlessDropsPerFrame = 256;

    /// What receives a lit drop that was tapped, with the grid of its map,
    /// once the layer has gone.
    using PlayDrop = std::function<void(const Drop&, const DropGridShape&)>;
    /// A layer proving `stage` on `grid` with players from `players`.
    static std::shared_ptr<ProveLayer> create(StageSource stage, DropGridShape grid, DropPlayerFactory players,
                                              PlayDrop onPlay);
    ProveLayer(StageSource stage, DropGridShape grid, DropPlayerFactory players, PlayDrop onPlay);
    ~ProveLayer() override;

    /// True while the grid is being played.
    bool isProving() const { return prover_ != nullptr; }
    /// The share of the grid played (1 once the map shows).
    double progress() const;
    /// The map's report once it shows, else nullptr.
    const GridReport* report() const { return shown_ ? &shown_->report : nullptr; }
    /// "Cancel": stops the workers and leaves.
    void cancel();
    /// "Close": leaves the map.
    void close();
    /// "Full grid", offered on the map of a coarser grid without a clearing
    /// drop: proves the stage again on solve's full grid.
    void proveFullGrid();
    /// The drop under a window point of the map, when the map shows and the point is on one.
    std::optional<Drop> dropAt(engine::Vec2 windowPoint) const;

    void onExit() override;
    void designSizeChanged(engine::Size from, engine::Size to) override;

private:
    /// A finished proof: the stage and grid it was made for, and its report.
    struct Proof {
        StageSource stage;
        DropGridShape grid;
        GridReport report;
    };

    /// The last finished proof of this thread's editor.
    static std::shared_ptr<const Proof>& lastProof();

    void initialize();
    /// Starts the run of grid_ (or, where it cannot run, shows why).
    void start();
    /// Once a frame while proving: the bar, or the map once the report is in.
    void poll();
    /// Shows the map of `report` (and traces it).
    void finish(const GridReport& report);
    /// Builds what shows now: the progress view or the map.
    void build();
    void buildProgress();
    void buildMap();
    void addButton(engine::Rect rect, const std::string& caption);
    engine::LabelPtr addLabel(const std::string& text, float size, engine::Vec2 at, engine::Vec2 anchor);
    /// The grid index of the drop under a window point of the map.
    std::optional<size_t> indexAt(engine::Vec2 windowPoint) const;
    bool onTouchBegan(const engine::Touch& touch);
    void onTouchEnded(const engine::Touch& touch);
    void leave();

    StageSource stage_;
    DropGridShape grid_;
    DropPlayerFactory players_;
    PlayDrop onPlay_;
    std::unique_ptr<ProofRun> prover_;
    std::shared_ptr<const Proof> shown_;
    Prover* paced_ = nullptr;  // the run, when headless frames pace it
    uint64_t frames_ = 0;  // frames polled, for the paced allowance

    engine::Rect button_;      // "Cancel" or "Close"
    engine::Rect fullButton_;  // "Full grid", when it is offered
    ClearMapLayout layout_;
    engine::Vec2 mapOrigin_;  // the window point of the map's top-left corner
    float mapScale_ = 1;      // design units per map pixel
    std::shared_ptr<engine::Node> fill_;
    engine::LabelPtr percent_;
    float barWidth_ = 0;
};
