// The rules of an attempt on the model alone, without a screen: the escape
// over the top, the stall and its countdown, a pause during it, a clear, the
// try bar, the tutorial's own rules, and the drop entry point.

#include <gtest/gtest.h>

#include <algorithm>

#include "play/Attempt.h"
#include "play/PlayDrop.h"

namespace {

AttemptStage plain(std::vector<BallDescription> balls) { return AttemptStage::numbered(7, std::move(balls)); }

/// Steps until `done` or `limit` frames; the frames it took.
template <typename Done>
int stepUntil(Attempt& attempt, Done done, int limit = 3000) {
    int frames = 0;
    while (!done() && frames < limit && !attempt.ended()) {
        attempt.step();
        ++frames;
    }
    return frames;
}

std::vector<AttemptEvent> eventsOf(const Attempt& attempt, AttemptEvent::Kind kind) {
    std::vector<AttemptEvent> out;
    for (const AttemptEvent& e : attempt.events())
        if (e.kind == kind) out.push_back(e);
    return out;
}

// An untouched ball loses at the first frame its centre is above the top
// edge, (1136 + 64 py) / 200 s after the choice; a pause on the way holds it.
TEST(Attempt, EscapeOverTheTopLoses) {
    struct Case {
        int py;
        int pauseFrames;
    } cases[] = {{0, 0}, {2, 0}, {5, 0}, {2, 90}};
    for (const Case& c : cases) {
        Attempt attempt(plain({{5, c.py, 0, 0, 5}}), 5);
        float lastY = attempt.ball(0).position.y;
        int paused = 0;
        while (!attempt.ended() && attempt.frame() < 3000) {
            ASSERT_LE(lastY, 1136) << "the attempt went on with the ball above the top";
            if (attempt.frame() == 60 && !attempt.paused() && paused == 0) attempt.pause();
            if (attempt.paused() && ++paused > c.pauseFrames) attempt.resume();
            lastY = attempt.ball(0).position.y;
            attempt.step();
        }
        EXPECT_EQ(attempt.end(), AttemptEnd::Top) << "py " << c.py;
        EXPECT_GT(attempt.ball(0).position.y, 1136);
        const double expected = (1136 + 64.0 * c.py) / 200 * 60 + c.pauseFrames;
        EXPECT_NEAR(double(attempt.endFrame()), expected, 3) << "py " << c.py;
    }
}

// A Hit ball passing the top edge does not lose; an untouched one does.
TEST(Attempt, OnlyAnEnemyOverTheTopLoses) {
    for (bool hit : {false, true}) {
        // The second ball, deep and still, keeps the attempt open.
        Attempt attempt(plain({{5, 0, 0, 0, 5}, {2, 8, 0, -5, 5}}), 5);
        stepUntil(attempt, [&] { return attempt.started(); });
        if (hit) {
            attempt.drop(320);
            stepUntil(attempt, [&] { return attempt.ball(0).type == BallType::Hit; });
            ASSERT_EQ(attempt.ball(0).type, BallType::Hit);
        }
        attempt.placeBall(0, {320, 1000}, {0, 3000});
        stepUntil(attempt, [&] { return attempt.ball(0).position.y > 1336; }, 60);
        EXPECT_EQ(attempt.ended(), !hit);
        if (!hit) {
            EXPECT_EQ(attempt.end(), AttemptEnd::Top);
        }
    }
}

// A ball sinking slowly starts the countdown 9 s after it entered; the digits
// come a second apart and the attempt is lost 3.5 s after the start, later
// by as long as a pause during the countdown lasts; the balls do not move
// while paused.
TEST(Attempt, StallCountdownAndPause) {
    for (int pauseFrames : {0, 100}) {
        Attempt attempt(plain({{5, 0, 0, 0, 5}}), 5);
        stepUntil(attempt, [&] { return attempt.started(); });
        const uint64_t entered = attempt.frame();
        attempt.placeBall(0, {320, 600}, {0, -50});
        stepUntil(attempt, [&] { return attempt.countdownRunning(); });
        EXPECT_NEAR(double(attempt.frame() - entered), 9 * 60, 2);
        const uint64_t start = attempt.frame();
        attempt.step();
        if (pauseFrames) {
            attempt.pause();
            const engine::Vec2 at = attempt.ball(0).position;
            for (int i = 0; i < pauseFrames; ++i) attempt.step();
            EXPECT_EQ(attempt.ball(0).position, at);
            EXPECT_FALSE(attempt.ended());
            attempt.resume();
        }
        stepUntil(attempt, [] { return false; });
        EXPECT_EQ(attempt.end(), AttemptEnd::Countdown);
        EXPECT_EQ(attempt.endFrame() - start, 210u + uint64_t(pauseFrames));
        std::vector<int> digits, offsets;
        for (const AttemptEvent& e : eventsOf(attempt, AttemptEvent::Kind::Countdown)) {
            digits.push_back(e.digit);
            offsets.push_back(int(e.frame - start));
        }
        EXPECT_EQ(digits, (std::vector<int>{3, 2, 1}));
        EXPECT_EQ(offsets, (std::vector<int>{0, 60 + pauseFrames, 120 + pauseFrames}));
    }
}

// A drop onto a rising ball: the ball is hit, both leave through the bottom
// and the attempt is cleared; a drop beside it misses, the try bar is offered
// and taking it ends the attempt without a result.
TEST(Attempt, ClearAndTryBar) {
    struct Case {
        float x;
        AttemptEnd end;
        bool tryBar;
    } cases[] = {{320, AttemptEnd::Cleared, false}, {40, AttemptEnd::None, true}};
    for (const Case& c : cases) {
        Attempt attempt(plain({{5, 2, 0, 0, 5}}), 5);
        EXPECT_FALSE(attempt.drop(c.x)) << "no drop before the first ball has entered";
        stepUntil(attempt, [&] { return attempt.frame() >= 70; });
        ASSERT_TRUE(attempt.drop(c.x));
        EXPECT_FALSE(attempt.drop(c.x)) << "one ball per attempt";
        stepUntil(attempt, [&] { return attempt.tryBarOffered(); });
        EXPECT_EQ(attempt.tryBarOffered(), c.tryBar);
        if (attempt.tryBarOffered()) {
            EXPECT_TRUE(attempt.useTryBar());
        }
        EXPECT_TRUE(attempt.ended());
        EXPECT_EQ(attempt.end(), c.end);
        EXPECT_EQ(eventsOf(attempt, AttemptEvent::Kind::BallHit).size(), c.end == AttemptEnd::Cleared ? 1u : 0u);
        if (c.end == AttemptEnd::Cleared) {
            EXPECT_EQ(eventsOf(attempt, AttemptEvent::Kind::BallOut).size(), 2u);
            for (const AttemptBall& ball : attempt.balls()) EXPECT_LT(ball.position.y, -50);
        }
    }
}

// The tutorial: stage 1 (no balls) is cleared when the dropped ball has left;
// stage 2's still ball loses a drop that misses it, and offers no try bar;
// the drop is open before any ball has entered.
TEST(Attempt, TutorialRules) {
    struct Case {
        int stage;
        float x;
        AttemptEnd end;
    } cases[] = {{1, 320, AttemptEnd::Cleared}, {2, 40, AttemptEnd::Missed}, {2, 320, AttemptEnd::Cleared},
                 {3, 600, AttemptEnd::Top}};
    for (const Case& c : cases) {
        Attempt attempt(AttemptStage::numbered(c.stage, {{5, 4, 0, 0, 5}}), 5);
        ASSERT_TRUE(attempt.drop(c.x)) << "stage " << c.stage;
        stepUntil(attempt, [] { return false; });
        EXPECT_EQ(attempt.end(), c.end) << "stage " << c.stage << " x " << c.x;
        EXPECT_EQ(attempt.tryBarOffered(), c.stage == 3) << "stage " << c.stage;
    }
}

// The entry point plays the same attempt as stepping by hand, and the same
// again: its end and frame do not depend on anything but the stage and drop.
TEST(Attempt, PlayDropIsTheAttemptItself) {
    const AttemptStage stage = plain({{5, 2, 0, 0, 5}, {2, 0, 3, 1, 2}, {8, 3, -2, 0, 9}});
    const Drop drop{2, 330, 1.5};
    const PlayedDrop first = playDrop(stage, drop, 30), again = playDrop(stage, drop, 30);
    EXPECT_EQ(first.end, again.end);
    EXPECT_EQ(first.frames, again.frames);

    Attempt attempt(stage, ballSizeStep(drop.sizeTag));
    while (!attempt.ended() && attempt.frame() < 1800) {
        if (attempt.frame() + 1 == liftFrameOf(drop.at)) {
            ASSERT_TRUE(attempt.drop(drop.x));
        }
        attempt.step();
    }
    EXPECT_EQ(attempt.end(), first.end);
    EXPECT_EQ(attempt.endFrame(), first.frames);

    const PlayedDrop undecided = playDrop(stage, {1, 40, 100}, 2);
    EXPECT_FALSE(undecided.decided());
    EXPECT_EQ(undecided.frames, 120u);
}

}  // namespace
