#pragma once
// A game without a window, for tests and the stage tool: a headless director
// on a virtual clock (render off unless asked), a temporary writable directory
// of its own (fresh save data for every stage opened; in memory where the
// system has a memory file system and TMPDIR is not set), the packed resources on
// the search path and, in front of them, a folder for level files that stand in
// for packed ones. Input goes through the real event dispatcher.
//
// Everything the engine and the game keep is per thread, so games on different
// threads do not meet; one HeadlessGame per thread at a time.

#include <cstdint>
#include <functional>
#include <memory>
#include <string>

#include "engine/base/Geometry.h"
#include "screens/game/GameLayer.h"

struct HeadlessGameOptions {
    /// The packed resources folder (the "Resources" directory).
    std::string resourceDir;
    /// The window size in pixels; the design size is 640 wide at its aspect.
    engine::Size frame{640, 1136};
    /// Draw every frame (only pixels and screenshots need it).
    bool render = false;
    /// Copy log lines to standard error.
    bool logToStderr = false;
    /// Leave the ball trails even when nothing is drawn (by default they are
    /// skipped then, as no rule reads them): the frame benchmark and the trail
    /// tests look at the windowed game's work without drawing.
    bool keepTrails = false;
};

class HeadlessGame {
public:
    explicit HeadlessGame(HeadlessGameOptions options);
    /// Stops the director and removes the temporary directory.
    ~HeadlessGame();
    HeadlessGame(const HeadlessGame&) = delete;
    HeadlessGame& operator=(const HeadlessGame&) = delete;

    /// Makes `text` the level file of built-in stage `stage` (in front of the packed one).
    void setLevelText(int stage, const std::string& text);
    /// Takes the stand-in away: stage `stage` reads its packed level file again.
    void removeLevelText(int stage);
    /// Opens stage `stage` as the stage grid does: 1–4 on the tutorial layer,
    /// 5–50 on the game layer (initWithLevel), with fresh save data. For stages
    /// above 50 use openDocument. Returns the layer, showing the size choice.
    std::shared_ptr<GameLayer> openStage(int stage);
    /// Opens additional stage `n` (stage 50 + n) with `document` as if downloaded
    /// (a document that cannot be played leaves for the menu at once).
    std::shared_ptr<GameLayer> openDocument(int n, const std::string& document);
    /// Opens additional stage `n` the way the stage grid does: the layer asks
    /// the game server for its document (initWithAdditional).
    std::shared_ptr<GameLayer> openAdditional(int n);

    /// The game layer of the running scene, or nullptr when another screen runs.
    std::shared_ptr<GameLayer> layer() const;
    /// Activates the size button `tag` of the choice on screen; false when
    /// there is none or it is disabled.
    bool chooseSize(int tag);

    /// Touch events at field x `x` (at the window's middle height), delivered
    /// at once through the event dispatcher.
    void press(float x, int id = 0);
    void move(float x, int id = 0);
    void lift(float x, int id = 0);
    /// A touch event at a window point.
    void touch(engine::TouchPhase phase, engine::Vec2 windowPoint, int id = 0);
    /// The back key, released.
    void pressBack();

    /// Runs `frames` frames of 1/60 s, the virtual clock moving with them.
    void step(int frames = 1);
    /// Frames run since the last stage was opened.
    uint64_t frames() const { return frames_; }
    /// The writable directory of this game (ends with "/").
    const std::string& writableDir() const { return writable_; }
    /// The design size.
    engine::Size winSize() const;

private:
    void startDirector();
    void freshSaveData();
    std::string levelPath(int stage) const;
    /// Starts a new director with fresh save data and runs a new game scene
    /// (tutorial or plain) after `enter` has called its entry operation.
    std::shared_ptr<GameLayer> open(bool tutorial, const std::function<void(GameLayer&)>& enter);

    HeadlessGameOptions options_;
    std::string root_, writable_, stageDir_;
    uint64_t frames_ = 0;
};
