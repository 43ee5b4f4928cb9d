#pragma once
// One attempt at one stage, as data and rules: the stage balls, the dropped
// ball and a physics world of their own, in field units. The field is
// 640 × 1136 units whatever window shows it: its bottom edge at y = 0, its
// top edge at y = 1136, the side walls' inner faces at x = 0 and x = 640,
// gravity 1500 units per second squared, speeds as the stage gives them. It
// moves in fixed steps of 1/60 s. Nothing here draws, plays a sound or keeps
// save data, and no attempt shares anything with another: any number of them
// may run on any threads.
//
// The rules, in the order step() applies them each frame:
//   1. the clock: elapsed time since the choice, or since the first stage
//      ball rose past the bottom edge (started());
//   2. the top rule: an untouched (Enemy) ball whose centre is above the top
//      edge loses the attempt (AttemptEnd::Top);
//   3. the gone rule: the attempt is cleared when every ball, the dropped one
//      included, is more than 50 units below the bottom edge and moving
//      down, and no ball is waiting in hand;
//   4. the lost-ball rule: when the dropped ball is 100 units below the
//      bottom edge while an untouched ball still rises, the try bar is
//      offered (not on the tutorial's first two stages);
//   5. the stall rule: after 9 s, an untouched ball sinking slower than 80
//      units per second starts the 3-2-1 countdown, which loses the attempt
//      3.5 s later (AttemptEnd::Countdown); a pause holds it;
//   6. the tutorial's still ball: a drop that misses it loses once the
//      dropped ball is 2000 units below the bottom edge (AttemptEnd::Missed);
//   7. the physics: a dropped ball touching an untouched one turns it into a
//      Hit ball, which falls from then on; every other contact only pushes.
// The inputs: drop() (one ball per attempt, from 50 units above the top
// edge), pause() and resume(), and giving up through the try bar.

#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

#include "engine/base/Geometry.h"
#include "play/BallType.h"
#include "stagedoc/BallDescription.h"

/// How an attempt ended.
enum class AttemptEnd {
    None,       ///< not ended, or ended without a result (try bar, home)
    Cleared,    ///< every ball left through the bottom
    Top,        ///< an Enemy rose past the top edge
    Countdown,  ///< the stall countdown ran out
    Missed,     ///< tutorial stage 2: the dropped ball missed the still ball
};

/// The stage an attempt is played on: its balls and the rules that differ
/// between stages.
struct AttemptStage {
    /// The stage balls in creation order (their order in balls()).
    std::vector<BallDescription> balls;
    /// Tutorial stage 2: one still ball of diameter 60 at (320, 1136 / 3)
    /// instead of `balls`, and a drop that misses it loses.
    bool stillBall = false;
    /// The tutorial: the drop is open from the start, before any ball has entered.
    bool dropBeforeStart = false;
    /// Whether a lost dropped ball offers the try bar (not on stages 1 and 2).
    bool tryBar = true;

    /// The rules of stage `number` (1–4 the tutorial; 1 has no balls, 2 the
    /// still ball) with the balls of its level file or document.
    static AttemptStage numbered(int number, std::vector<BallDescription> balls);
};

/// One pause of an attempt: the frame values at which pause() and resume()
/// were called (`to` is 0 while it lasts). Balls stand still between them
/// while the frames go on, so a replay must pause where the attempt did.
struct AttemptPause {
    uint64_t from = 0, to = 0;
    bool operator==(const AttemptPause&) const = default;
};

/// Something that happened in a frame, for whoever watches (the screen's
/// pictures and sounds, a trace, a test).
struct AttemptEvent {
    enum class Kind {
        BallHit,        ///< `ball` turned from Enemy into Hit
        BallOut,        ///< `ball` left through the bottom (counts as gone from now on)
        TryBarOffered,  ///< the try bar may be used from now on
        Countdown,      ///< the countdown shows `digit` (3, then 2 and 1 a second apart)
        Ended,          ///< the attempt ended with `end`
    };
    Kind kind;
    uint64_t frame = 0;  ///< the frame it happened in (1 is the first step)
    int ball = -1;
    int digit = 0;
    AttemptEnd end = AttemptEnd::None;
    bool operator==(const AttemptEvent&) const = default;
};

/// One ball as the rules see it, in field units.
struct AttemptBall {
    BallType type = BallType::Enemy;
    engine::Vec2 position;  ///< centre
    engine::Vec2 velocity;  ///< units per second
    float diameter = 0;
};

class Attempt {
public:
    /// Steps per second, and seconds per step.
    static constexpr double kFramesPerSecond = 60;
    static constexpr double kStepSeconds = 1.0 / 60.0;
    /// The x where a ball waiting in hand is parked, out of every other ball's way.
    static constexpr float kParkedX = -10000;
    /// The diameter of the ball of size step `sizeStep` is sizeStep × 5 + 35.
    /// The attempt starts at once (the size has been chosen and paid for): the
    /// stage balls are placed below the bottom edge and rise.
    Attempt(const AttemptStage& stage, int sizeStep);
    ~Attempt();
    Attempt(const Attempt&) = delete;
    Attempt& operator=(const Attempt&) = delete;

    // ---- inputs ------------------------------------------------------------
    /// True while a drop would be taken: running, the ball in hand, not paused,
    /// and the first stage ball has entered (or the tutorial).
    bool acceptsDrop() const;
    /// Drops the ball in hand at field x `x` (at rest, 50 units above the top
    /// edge); false (nothing changes) when acceptsDrop() is false.
    bool drop(float x);
    /// Freezes every ball that is in play, the gravity and the countdown; the
    /// clock and the rules go on. Nothing when ended or already paused.
    void pause();
    /// Gives the balls their velocities back, and the gravity and the countdown.
    void resume();
    /// Gives up through the try bar: ends the attempt without a result.
    /// False (nothing changes) when the try bar is not offered.
    bool useTryBar();
    /// Ends the attempt without a result (leaving the screen).
    void abandon();

    // ---- time --------------------------------------------------------------
    /// One frame of 1/60 s: the rules, then the countdown, then the physics.
    /// Returns the frame's events (also kept in events()). Nothing once ended.
    const std::vector<AttemptEvent>& step();
    /// Steps until the attempt ends or `maxFrames` frames have passed in all.
    void stepUntilEnd(uint64_t maxFrames);
    /// One frame of the physics alone, with no rule judging it and nothing
    /// ending: where the balls go on their own (the stage editor's paths).
    void advance();

    // ---- state -------------------------------------------------------------
    uint64_t frame() const { return frame_; }
    bool ended() const { return ended_; }
    AttemptEnd end() const { return end_; }
    /// The frame the attempt ended in (0 while it runs).
    uint64_t endFrame() const { return endFrame_; }
    bool started() const { return started_; }
    bool ballInHand() const { return inHand_; }
    bool paused() const { return paused_; }
    bool countdownRunning() const { return countdownFrames_ >= 0; }
    bool tryBarOffered() const { return tryBarOffered_; }
    /// Seconds since the choice or since the first stage ball entered.
    float elapsed() const { return elapsed_; }
    /// The balls in play: the stage balls in creation order, then the dropped
    /// ball once it has been dropped.
    std::vector<AttemptBall> balls() const;
    size_t ballCount() const;
    AttemptBall ball(size_t i) const;
    /// The ball in hand (parked out of sight until it is dropped).
    AttemptBall heldBall() const;
    /// Every pause so far, in order.
    const std::vector<AttemptPause>& pauses() const { return pauses_; }
    /// Every event since the attempt started, in order.
    const std::vector<AttemptEvent>& events() const { return events_; }
    /// The events of the last step.
    const std::vector<AttemptEvent>& lastEvents() const { return lastEvents_; }

    /// Moves ball `i` and sets its velocity (tests and tools that pose a field).
    void placeBall(size_t i, engine::Vec2 position, engine::Vec2 velocity);

private:
    struct World;
    void judge();
    void tickCountdown();
    void finish(AttemptEnd end);
    void emit(AttemptEvent event);

    std::unique_ptr<World> world_;
    AttemptStage rules_;
    uint64_t frame_ = 0, endFrame_ = 0;
    float elapsed_ = 0;
    bool started_ = false, inHand_ = true, paused_ = false, ended_ = false, tryBarOffered_ = false;
    int countdownFrames_ = -1;  // frames the countdown has run; -1 before it starts
    AttemptEnd end_ = AttemptEnd::None;
    std::vector<AttemptEvent> events_, lastEvents_;
    std::vector<AttemptPause> pauses_;
};
