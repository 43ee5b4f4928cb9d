#pragma once
// The set-up every game test shares: a headless game (director on a virtual
// clock, render off, temporary save data, the real Resources/ search path), a
// recording host, and helpers to write stage fixtures and drive frames.

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "engine/base/Log.h"
#include "engine/physics/Physics.h"
#include "engine/scene/Director.h"
#include "layout/FieldLayout.h"
#include "screens/game/GameLayer.h"
#include "screens/game/HeadlessGame.h"
#include "services/NativeCodeLauncher.h"
#include "services/RecordingHost.h"
#include "stagedoc/LevelFile.h"

class GameTest : public ::testing::Test {
protected:
    void SetUp() override { start(); }
    void TearDown() override {
        game_.reset();
        NativeCodeLauncher::setHost(nullptr);
    }

    /// (Re)starts the headless game with a window of `frame` pixels.
    HeadlessGame& start(engine::Size frame = {640, 1136}, bool render = false) {
        game_.reset();
        HeadlessGameOptions options;
        options.resourceDir = POMU_RESOURCE_DIR;
        options.frame = frame;
        options.render = render;
        game_ = std::make_unique<HeadlessGame>(options);
        host_ = std::make_shared<RecordingHost>();
        NativeCodeLauncher::setHost(host_);
        return *game_;
    }
    HeadlessGame& game() { return *game_; }

    /// Opens built-in stage `stage` with these balls as its level file.
    std::shared_ptr<GameLayer> openLevel(int stage, const std::vector<BallDescription>& balls) {
        game_->setLevelText(stage, formatLevelText(balls));
        return game_->openStage(stage);
    }
    /// Opens a stage with these balls and chooses size `tag`.
    std::shared_ptr<GameLayer> play(int stage, const std::vector<BallDescription>& balls, int tag = 1) {
        auto layer = openLevel(stage, balls);
        EXPECT_TRUE(game_->chooseSize(tag));
        return layer;
    }
    /// Presses and lifts at field x `x` one frame apart.
    void drop(float x) {
        game_->press(x);
        game_->step();
        game_->lift(x);
    }
    /// Steps until `done` holds, at most `limit` frames; returns the frames run.
    int stepUntil(const std::function<bool()>& done, int limit = 60 * 60) {
        int frames = 0;
        while (!done() && frames < limit) {
            game_->step();
            ++frames;
        }
        return frames;
    }
    /// Steps until the layer's attempt has ended; returns the frames run.
    int stepToEnd(const std::shared_ptr<GameLayer>& layer, int limit = 60 * 60) {
        int before = layer->attemptsFinished();
        return stepUntil([&] { return layer->attemptsFinished() > before; }, limit);
    }

    static float fieldScale() { return field::scale(); }
    static float top() { return field::top(); }
    static float bottom() { return field::bottom(); }
    /// Moves ball `i` of the layer's attempt to the layer's point `at` with
    /// `velocity` (field units per second).
    static void place(const std::shared_ptr<GameLayer>& layer, size_t i, engine::Vec2 at, engine::Vec2 velocity) {
        layer->attempt()->placeBall(i, {at.x, at.y - field::bottom()}, velocity);
    }
    /// Gives ball `i` of the layer's attempt `velocity` where it is.
    static void push(const std::shared_ptr<GameLayer>& layer, size_t i, engine::Vec2 velocity) {
        layer->attempt()->placeBall(i, layer->attempt()->ball(i).position, velocity);
    }
    /// The velocity of ball `i` of the layer's attempt, field units per second.
    static engine::Vec2 velocity(const std::shared_ptr<GameLayer>& layer, size_t i) {
        return layer->attempt()->ball(i).velocity;
    }

    std::unique_ptr<HeadlessGame> game_;
    std::shared_ptr<RecordingHost> host_;
};
