#pragma once
// The energy gauge: shows the points ("%dpt"), counts down to the next
// regenerated point and is the only writer of the points while the app runs.
// One instance per engine thread; it moves from scene to scene.

#include <memory>

#include "engine/scene/Label.h"
#include "engine/scene/Sprite.h"

class DataSprite : public engine::Sprite {
public:
    /// The most energy points there are (also a fresh install's).
    static constexpr int kMaxPoints = 100;
    /// Seconds per regenerated point.
    static constexpr int kSecondsPerPoint = 30;

    /// The energy rule, for the gauge and the catch-up at start-up alike: adds
    /// `delta` points to the stored ones, clamped to 0..kMaxPoints, stores
    /// them and stamps "time" with now. Returns the points stored.
    static int creditPoints(long long delta);

    /// The calling thread's gauge (created on first use, never released).
    static std::shared_ptr<DataSprite> getInstance();

    /// Prepares the gauge for a new parent: detaches it from the old one, builds
    /// it on first use and (re)starts its one-second timer. Call just before
    /// adding it as a child (z-order 999999). False on the first call, true after.
    bool init();
    /// One timer tick: counts down and grants a point every 30 ticks.
    void timeUpdate(float dt);
    /// Adds `delta` points (clamped to 0..100), stores them and stamps "time".
    void changePointData(int delta);
    /// Shows the stored points on the gauge (once it is built), for a change
    /// made without it: the catch-up on returning from the background.
    void showStoredPoints();
    /// Takes the pending share bonus "tmpInsentive" for a share made now:
    /// returns it (default 100) and clears it, so the next share starts from 0.
    int takeShareInsentive();
    /// Grants a share bonus taken by `takeShareInsentive`; one above 80 points
    /// stamps "shareTime".
    void giveShareInsentive(int bonus);

    /// Seconds until the next regenerated point (30 down to 1).
    int secondsLeft() const { return secondsLeft_; }
    /// The parts of the display (nullptr before the first `init`).
    engine::Sprite* gauge() const { return gauge_.get(); }
    engine::Label* pointsLabel() const { return pointsLabel_.get(); }
    engine::Label* countdownLabel() const { return countdownLabel_.get(); }

    DataSprite();

private:
    void initialize();
    /// Points label, countdown visibility and the bar's scale for `points`.
    void showPoints(int points);
    int secondsLeft_ = 30;
    bool built_ = false;
    engine::SpritePtr gauge_;
    engine::LabelPtr pointsLabel_, countdownLabel_;
};
