// A window resized while the game runs: every screen lays itself out again for
// the new size in the same frame (the field's scale and centre, every element
// on the window), and nothing is built again: an attempt goes on with its
// balls where they were on the field, an alert stays up, the stage grid keeps
// its top row under the title.

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <vector>

#include "engine/io/UserDefaults.h"
#include "engine/platform/Platform.h"
#include "engine/scene/Director.h"
#include "layout/FieldLayout.h"
#include "overlays/TarviAlert.h"
#include "screens/game/GameLayer.h"
#include "screens/game/HeadlessGame.h"
#include "screens/game/WindowScreens.h"
#include "screens/menu/MenuLayer.h"
#include "screens/stages/StageLayer.h"
#include "screens/title/TopLayer.h"
#include "services/DataManager.h"
#include "stagedoc/LevelFile.h"
#include "support/OnWindow.h"
#include "text/Utility.h"

namespace {

struct Resize {
    const char* name;
    engine::Size frame;  // pixels
};

// Taller than 9:16 (the field keeps scale 1), then shorter (the scale drops to
// 0.75), then a landscape screen in full screen (0.32).
constexpr Resize kResizes[] = {{"tall phone 1080x2340", {1080, 2340}}, {"3:4 768x1024", {768, 1024}}, {"full HD 1920x1080", {1920, 1080}}};

/// The design height and the field's scale on a frame of `frame` pixels.
float designHeight(engine::Size frame) { return frame.height * 640 / frame.width; }
float fieldScale(engine::Size frame) { return std::min(1.0f, designHeight(frame) / 1136); }

HeadlessGameOptions options() {
    HeadlessGameOptions o;
    o.resourceDir = POMU_RESOURCE_DIR;
    o.frame = {640, 1136};
    return o;
}

/// Gives the headless frame a new size; the next frame lays the screens out.
void resize(HeadlessGame& game, engine::Size frame) {
    engine::Director::instance().platform()->setFrameSize(frame);
    game.step();
    const engine::Size win = engine::Director::instance().winSize();
    EXPECT_FLOAT_EQ(win.width, 640);
    EXPECT_FLOAT_EQ(win.height, designHeight(frame));
}


TEST(WindowResize, TheTitleFollowsTheWindow) {
    onOwnThread([] {
        HeadlessGame game(options());
        game.openStage(7);  // starts the director
        engine::UserDefaults::instance().setBool("isShowSplash", true);  // the title view at once
        engine::Director::instance().replaceScene(TopLayer::createScene());
        game.step();
        auto title = std::dynamic_pointer_cast<TopLayer>(
            engine::Director::instance().runningSceneRef()->childByTag(TopLayer::kTag));
        ASSERT_NE(title, nullptr);
        ASSERT_NE(title->badge(), nullptr);
        for (const Resize& r : kResizes) {
            resize(game, r.frame);
            const float h = designHeight(r.frame);
            EXPECT_FLOAT_EQ(title->contentSize().height, h) << r.name;
            const engine::Rect badge = onWindow(*title->badge());
            EXPECT_FLOAT_EQ(badge.origin.x, 0) << r.name;
            EXPECT_NEAR(badge.origin.y + badge.size.height, h, 0.01f) << r.name;
            if (h >= 640.0f * 4 / 3) {  // up to 3:4 the title's own placement
                EXPECT_NEAR(title->logo()->position().y, h / 2 + 170 - (1136 - h) / 6, 0.01f) << r.name;
                EXPECT_NEAR(title->startPrompt()->position().y, h / 2 - 240, 0.01f) << r.name;
                EXPECT_FLOAT_EQ(title->logo()->scaleX(), 1) << r.name;
            }
            for (engine::Node* n : {title->badge(), title->logo(), title->startPrompt()})
                expectOnWindow(*n, std::string(r.name) + ": title picture");
        }
        // Back on the first window, the pictures are as they were built.
        resize(game, {640, 1136});
        EXPECT_FLOAT_EQ(title->logo()->scaleX(), 1);
        EXPECT_FLOAT_EQ(title->badge()->scaleX(), 1);
        EXPECT_FLOAT_EQ(title->startPrompt()->position().y, 1136.0f / 2 - 240);
    });
}

/// Tile 1's distance below the top of the grid's view, in the page's units.
float tileOneUnderViewTop(const StageLayer& page) {
    const engine::Rect view = onWindow(*page.scrollView()), tile = onWindow(*page.tileFor(1));
    return (view.origin.y + view.size.height - (tile.origin.y + tile.size.height)) / page.scaleX();
}

TEST(WindowResize, TheStageGridAndItsAlertFollowTheWindow) {
    // Where the first row rests on a page built for each size.
    std::vector<float> restingGap;
    for (const Resize& r : kResizes)
        onOwnThread([&] {
            HeadlessGameOptions o = options();
            o.frame = r.frame;
            HeadlessGame game(o);
            std::shared_ptr<StageLayer> page = openClearedGrid(game);
            ASSERT_NE(page, nullptr);
            restingGap.push_back(tileOneUnderViewTop(*page));
        });
    ASSERT_EQ(restingGap.size(), std::size(kResizes));

    onOwnThread([&] {
        HeadlessGame game(options());
        std::shared_ptr<StageLayer> page = openClearedGrid(game);
        ASSERT_NE(page, nullptr);
        engine::Node* menu = page->parent();
        showReviewAlert(page.get());
        game.step();
        for (size_t i = 0; i < std::size(kResizes); ++i) {
            const Resize& r = kResizes[i];
            resize(game, r.frame);
            EXPECT_FLOAT_EQ(page->scaleX(), fieldScale(r.frame)) << r.name;
            // The grid rests as one built for this size does, below the title.
            EXPECT_NEAR(tileOneUnderViewTop(*page), restingGap[i], 0.05f) << r.name;
            const engine::Rect view = onWindow(*page->scrollView());
            EXPECT_LE(view.origin.y + view.size.height, onWindow(*page->title()).origin.y + 0.01f) << r.name;
            expectOnWindow(*page->soundButton(), std::string(r.name) + ": sound button");
            expectOnWindow(*page->title(), std::string(r.name) + ": title");
            // The view, which clips the grid, lies on the window and shows three
            // rows whole at least (a short window shows fewer; the others are a scroll away).
            expectOnWindow(*page->scrollView(), std::string(r.name) + ": the grid's view");
            int shown = 0;
            for (int n = 1; n <= 25; ++n) {
                engine::Sprite* tile = page->tileFor(n);
                ASSERT_NE(tile, nullptr) << r.name << ": tile " << n;
                const engine::Rect t = onWindow(*tile);
                shown += t.origin.x >= view.origin.x && t.origin.x + t.size.width <= view.origin.x + view.size.width &&
                         t.origin.y >= view.origin.y && t.origin.y + t.size.height <= view.origin.y + view.size.height;
            }
            EXPECT_GE(shown, 15) << r.name;
            expectAlertFits(r.name);
        }
        // The same menu and page, not new ones.
        EXPECT_EQ(engine::Director::instance().runningSceneRef()->childByTag(MenuLayer::kTag).get(), menu);
        EXPECT_EQ(menu->childByTag(MenuLayer::kStagePageTag), page);
    });
}

/// Where the stage balls are on the field (x, and y above the field's bottom edge).
std::vector<engine::Vec2> fieldPlaces(const GameLayer& layer) {
    std::vector<engine::Vec2> places;
    for (const BallSpritePtr& ball : layer.balls())
        places.push_back({ball->position().x, ball->position().y - field::bottom()});
    return places;
}

void expectPlaces(const std::vector<engine::Vec2>& actual, const std::vector<engine::Vec2>& expected, float tolerance,
                  const std::string& when) {
    ASSERT_EQ(actual.size(), expected.size()) << when;
    for (size_t i = 0; i < actual.size(); ++i) {
        EXPECT_NEAR(actual[i].x, expected[i].x, tolerance) << when << ": ball " << i;
        EXPECT_NEAR(actual[i].y, expected[i].y, tolerance) << when << ": ball " << i;
    }
}

/// Stage 7 with three rising balls clear of the walls and of each other, one
/// drifting sideways, 30 frames into the attempt.
std::shared_ptr<GameLayer> startAttempt(HeadlessGame& game) {
    game.setLevelText(7, formatLevelText({{1, 1, 0, 0, 5}, {9, 1, 0, 0, 5}, {5, 4, 1, 0, 5}}));
    std::shared_ptr<GameLayer> layer = game.openStage(7);
    EXPECT_TRUE(game.chooseSize(0));
    game.step(30);
    return layer;
}

TEST(WindowResize, AnAttemptGoesOnWhereItWasOnTheField) {
    // Where the balls are after 30 and 60 frames on a window that never changes.
    std::vector<engine::Vec2> at30, at60;
    onOwnThread([&] {
        HeadlessGame game(options());
        std::shared_ptr<GameLayer> layer = startAttempt(game);
        at30 = fieldPlaces(*layer);
        game.step(30);
        at60 = fieldPlaces(*layer);
    });

    onOwnThread([&] {
        HeadlessGame game(options());
        std::shared_ptr<GameLayer> layer = startAttempt(game);
        ASSERT_EQ(layer->state(), GameLayer::kStateRunning);
        showReviewAlert(layer.get());
        // Paused, the balls stand still while the window changes; the speeds
        // they get back are kept in window units and must change with the scale.
        layer->pushStopBtn(*layer->stopButton());
        ASSERT_TRUE(layer->isPaused());
        engine::Director& director = engine::Director::instance();
        for (const Resize& r : kResizes) {
            resize(game, r.frame);
            EXPECT_EQ(GameLayer::fromScene(director.runningSceneRef()), layer) << r.name;
            EXPECT_FLOAT_EQ(layer->scaleX(), fieldScale(r.frame)) << r.name;
            expectPlaces(fieldPlaces(*layer), at30, 0.01f, r.name);
            expectOnWindow(*layer->stopButton(), std::string(r.name) + ": stop button");
            expectOnWindow(*layer->stageLabel(), std::string(r.name) + ": stage label");
            expectOnWindow(*layer->tryButton(), std::string(r.name) + ": try bar");
            for (const engine::NodePtr& item : layer->pauseMenu()->children())
                expectOnWindow(*item, std::string(r.name) + ": pause menu button");
            // The walls' inner faces are the field's sides, on the window.
            EXPECT_GE(layer->convertToWorldSpace({0, 0}).x, -0.01f) << r.name;
            EXPECT_LE(layer->convertToWorldSpace({640, 0}).x, 640.01f) << r.name;
            // The pause's dim layer spans the window's width over the field.
            const engine::Rect dim = onWindow(*layer->fieldLayer()->childByTag(546910));
            EXPECT_LE(dim.origin.x, 0.01f) << r.name;
            EXPECT_GE(dim.origin.x + dim.size.width, 639.99f) << r.name;
            EXPECT_NEAR(dim.size.height, 1136 * fieldScale(r.frame), 0.05f) << r.name;
            expectAlertFits(r.name);
        }
        // The alert answered and the pause left, the attempt goes on from
        // there at the new scale, as it would have.
        TarviAlert::getInstance()->rightButton()->activate();
        engine::NodePtr resume;
        for (const engine::NodePtr& item : layer->pauseMenu()->children())
            if (item->tag() == 2) resume = item;
        ASSERT_NE(resume, nullptr);
        layer->pushRetire(*std::static_pointer_cast<engine::MenuItem>(resume));
        EXPECT_FALSE(layer->attempt()->paused());
        game.step(30);
        EXPECT_EQ(layer->state(), GameLayer::kStateRunning);
        EXPECT_EQ(layer->lastEnd(), AttemptEnd::None);
        expectPlaces(fieldPlaces(*layer), at60, 0.5f, "30 frames after the resizes");
    });
}

}  // namespace
