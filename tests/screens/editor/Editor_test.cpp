// The editor against the game itself: the path it draws is where the game's
// physics takes the ball, and a play-test's own drop plays exactly as the
// stage tool plays that drop.

#include <gtest/gtest.h>

#include <algorithm>
#include <thread>

#include "engine/platform/Platform.h"
#include "engine/scene/Director.h"
#include "overlays/TarviAlert.h"
#include "services/NativeCodeLauncher.h"
#include "services/RecordingHost.h"
#include "screens/editor/EditorLayer.h"
#include "layout/FieldPhysics.h"
#include "screens/editor/EditorPath.h"
#include "screens/game/GameLayer.h"
#include "screens/game/StageSimulation.h"
#include "stagedoc/LevelFile.h"
#include "stagedoc/StageDocument.h"

namespace {

HeadlessGameOptions options() {
    HeadlessGameOptions o;
    o.resourceDir = POMU_RESOURCE_DIR;
    return o;
}

/// Runs `body` on a thread of its own (each game's engine is per thread).
void onThread(const std::function<void()>& body) {
    std::thread thread(body);
    // Joining before returning lets bodies capture locals by reference and lets callers read the
    // results straight after. A failed ASSERT inside a body leaves only that body, so the test
    // carries on after this call.
    thread.join();
}

// Bounces off both walls and off each other: the fast sideways ball meets the slow one.
const std::vector<BallDescription> kCrossing{{1, 2, 10, 0, 9}, {5, 0, -4, 1, 5}, {9, 1, -10, 3, 0}};

TEST(EditorPath, FollowsTheGamesOwnBallsWallsAndCollisionsIncluded) {
    const int frames = 150;
    std::vector<std::vector<engine::Vec2>> game(kCrossing.size());
    onThread([&] {
        HeadlessGame headless(options());
        auto layer = headless.openDocument(1, canonicalStageDocument(kCrossing));
        ASSERT_TRUE(headless.chooseSize(1));
        // The document's order is the canonical one; the balls here are in it already.
        for (int f = 0; f <= frames; ++f) {
            for (size_t i = 0; i < kCrossing.size(); ++i) game[i].push_back(layer->balls()[i]->position());
            headless.step();
        }
    });
    bool bounced = false;
    for (size_t i = 0; i < kCrossing.size(); ++i) {
        SCOPED_TRACE("ball " + std::to_string(i + 1));
        const std::vector<engine::Vec2> path = ballPath(kCrossing, i, frames / 60.0f, 1).points;
        ASSERT_EQ(path.size(), game[i].size());
        for (size_t f = 0; f < path.size(); ++f) {
            ASSERT_NEAR(path[f].x, game[i][f].x, 0.01) << "frame " << f;
            ASSERT_NEAR(path[f].y, game[i][f].y, 0.01) << "frame " << f;
            if (f > 0 && (path[f].x - path[f - 1].x) * kCrossing[i].mx < 0) bounced = true;
        }
    }
    EXPECT_TRUE(bounced) << "the table should make a ball turn at a wall or another ball";
}

TEST(EditorPath, StopsOnceTheBallHasLeftThroughTheTop) {
    const std::vector<engine::Vec2> path = ballPath({{5, 0, 0, 10, 5}}, 0, 10, 6).points;
    ASSERT_FALSE(path.empty());
    EXPECT_LT(path.size(), 100u);
    EXPECT_GT(path.back().y, 1136);
    EXPECT_TRUE(ballPath({{5, 0, 0, 0, 5}}, 3, 1, 6).points.empty()) << "no such ball";
}

TEST(EditorPath, EveryBallsPathIsTheSameWhicheverBallWasAskedForBefore) {
    // A crowded stage: balls in every other cell of five rows, pushing each other about.
    std::vector<BallDescription> crowded;
    for (int i = 0; i < 25; ++i)
        crowded.push_back({(i % 5) * 2 + (i / 5) % 2, i / 5, (i * 7) % 21 - 10, (i * 3) % 11, i % 10});
    const std::vector<BallDescription> other{{5, 0, 0, 0, 5}};
    std::vector<std::vector<engine::Vec2>> alone;
    for (size_t i = 0; i < crowded.size(); ++i) {
        ballPath(other, 0, 3, 6);  // another stage in between: each path played from the start
        alone.push_back(ballPath(crowded, i, 3, 6).points);
    }
    // One run of the stage for all of them, asked for in another order: from
    // the ball whose path is longest, or from the shortest.
    size_t longest = 0, shortest = 0;
    for (size_t i = 0; i < alone.size(); ++i) {
        if (alone[i].size() > alone[longest].size()) longest = i;
        if (alone[i].size() < alone[shortest].size()) shortest = i;
    }
    ASSERT_LT(alone[shortest].size(), alone[longest].size()) << "some paths should end early at the top";
    for (size_t first : {longest, shortest}) {
        ballPath(other, 0, 3, 6);
        EXPECT_EQ(ballPath(crowded, first, 3, 6).points, alone[first]);
        for (size_t j = 0; j < crowded.size(); ++j) {
            const size_t i = crowded.size() - 1 - j;
            EXPECT_EQ(ballPath(crowded, i, 3, 6).points, alone[i]) << "ball " << i + 1 << " after ball " << first + 1;
        }
    }
    EXPECT_NE(ballPath(crowded, 0, 3, 1).points.size(), alone[0].size()) << "another spacing is another run";
}

TEST(EditorPath, APathPlayedAShareAtATimeGrowsIntoTheWholeOne) {
    std::vector<BallDescription> crowded;
    for (int i = 0; i < 81; ++i) crowded.push_back({1 + i / 9, i % 9, (i * 7) % 21 - 10, (i * 3) % 11, i % 10});
    const std::vector<BallDescription> other{{5, 0, 0, 0, 5}};
    for (const size_t which : {size_t(0), size_t(40), size_t(80)}) {
        SCOPED_TRACE("ball " + std::to_string(which + 1));
        ballPath(other, 0, 3, 6);
        const std::vector<engine::Vec2> whole = ballPath(crowded, which, 3, 6).points;
        ballPath(other, 0, 3, 6);
        // A second of the stage's physics a call, as the editor plays it a frame.
        std::vector<engine::Vec2> grown;
        int calls = 0;
        for (bool complete = false; !complete && calls < 10; ++calls) {
            const BallPath part = ballPath(crowded, which, 3, 6, 81 * 60);
            ASSERT_LE(grown.size(), part.points.size()) << "a path only grows";
            ASSERT_TRUE(std::equal(grown.begin(), grown.end(), part.points.begin())) << "and keeps what it showed";
            grown = part.points;
            complete = part.complete;
        }
        EXPECT_EQ(grown, whole);
        EXPECT_GT(calls, 1) << "three seconds of 81 balls take more than one share";
        EXPECT_LE(calls, 3);
        // No share plays nothing; a share smaller than one step still plays one.
        ballPath(other, 0, 3, 6);
        const BallPath none = ballPath(crowded, which, 3, 1, 0), one = ballPath(crowded, which, 3, 1, 1);
        EXPECT_EQ(none.points.size(), 1u);
        EXPECT_EQ(none.played, 0u);
        EXPECT_EQ(one.points.size(), 2u);
        EXPECT_EQ(one.played, 81u);
    }
}

TEST(EditorPath, ADraggedSpeedOrBallGivesThePathsOfFreshRunsStepByStep) {
    struct Drag {
        const char* what;
        int BallDescription::*field;
        int from, to, back;  // out from `from` to `to` a step at a time, then back to `back`
    };
    for (const Drag& drag : {Drag{"the speed handle", &BallDescription::mx, -4, 4, -2},
                             Drag{"the ball across the cells", &BallDescription::px, 1, 9, 3}}) {
        SCOPED_TRACE(drag.what);
        std::vector<BallDescription> stage;
        for (int i = 0; i < 20; ++i)
            stage.push_back({(i % 5) * 2 + (i / 5) % 2, i / 5, (i * 7) % 21 - 10, (i * 3) % 11, i % 10});
        const size_t dragged = 7;
        // Out and back: each step one more the same way (the stage played ahead
        // on a worker is the next one asked for), then the way back (it is not).
        std::vector<int> steps;
        for (int v = drag.from; v <= drag.to; ++v) steps.push_back(v);
        for (int v = drag.to - 1; v >= drag.back; --v) steps.push_back(v);
        std::vector<std::vector<engine::Vec2>> dragging;
        for (int v : steps) {
            stage[dragged].*drag.field = v;
            dragging.push_back(ballPath(stage, dragged, 3, 6).points);
        }
        const std::vector<BallDescription> other{{5, 0, 0, 0, 5}};
        for (size_t step = 0; step < steps.size(); ++step) {
            stage[dragged].*drag.field = steps[step];
            ballPath(other, 0, 3, 6);  // another stage in between: a run from the start
            EXPECT_EQ(dragging[step], ballPath(stage, dragged, 3, 6).points) << "at " << steps[step];
        }
    }
}

TEST(EditorTrial, ItsOwnDropPlaysAsTheStageToolPlaysIt) {
    // Additional stage 2 as shipped, and its stored best drop among others.
    const std::vector<BallDescription> stage{{4, 0, 0, 0, 5}, {6, 0, 0, 0, 5}};
    // Each drop is size tag, x and time. The x values run from 8, close to the left edge, to 600,
    // close to the right one of the 640-wide field.
    for (const TrialDrop& drop : std::vector<TrialDrop>{{2, 320, 0.1}, {0, 8, 0.1}, {1, 600, 1.5}, {2, 300, 0.8}}) {
        SCOPED_TRACE("size " + std::to_string(drop.sizeTag) + " x " + std::to_string(drop.x) + " at " +
                     std::to_string(drop.at));
        // Declared outside both threads: the first fills it in and the second compares against it
        // once the first has been joined.
        SimulationOutcome tool;
        onThread([&] {
            HeadlessGame headless(options());
            SimulationRequest request;
            request.source = {StageSource::Kind::Document, 0, canonicalStageDocument(stage)};
            request.sizeTag = drop.sizeTag;
            request.x = drop.x;
            request.at = drop.at;
            request.limit = 30;
            tool = simulateAttempt(headless, request);
        });
        ASSERT_TRUE(tool.error.empty()) << tool.error;
        onThread([&] {
            HeadlessGame headless(options());
            headless.openStage(5);  // a director on this thread; the editor replaces the stage
            auto session = std::make_shared<EditorSession>("trial.json", EditorSession::Kind::Document, stage);
            engine::Director::instance().replaceScene(EditorLayer::createScene(session));
            headless.step();
            auto editor = EditorLayer::fromScene(engine::Director::instance().runningSceneRef());
            ASSERT_TRUE(editor);
            editor->playTest(drop);
            uint64_t frames = 0;
            std::shared_ptr<GameLayer> game;
            // At 60 frames a second this allows 40 seconds, so a trial that never finishes fails
            // the checks below instead of hanging.
            for (int f = 0; f < 40 * 60; ++f) {
                headless.step();
                game = headless.layer();
                ASSERT_TRUE(game);
                // Frames spent setting up are not part of the attempt, and counting them would put
                // the total out of line with the tool's.
                if (game->state() == GameLayer::kStateSetUp) continue;
                ++frames;
                // Tested after the count goes up, so the frame that ends the attempt is included.
                if (game->attemptsFinished() > 0) break;
            }
            EXPECT_TRUE(game->isTrial());
            EXPECT_EQ(game->isCleared(), tool.result == SimulationOutcome::Result::Cleared);
            if (!game->isCleared()) {
                EXPECT_EQ(game->lastEnd(), tool.reason);
            }
            // Exact equality, with no tolerance: a play-test that ended even one frame earlier or
            // later would not be the same attempt.
            EXPECT_EQ(frames, tool.frames);
        });
    }
}

TEST(EditorLeave, ClosingTheWindowWithUnsavedChangesAsksFirst) {
    for (const bool changed : {false, true}) {
        SCOPED_TRACE(changed ? "unsaved changes" : "nothing changed");
        onThread([&] {
            HeadlessGame headless(options());
            headless.openStage(5);
            auto session = std::make_shared<EditorSession>("stage.json", EditorSession::Kind::Document,
                                                           std::vector<BallDescription>{{5, 0, 0, 0, 5}});
            if (changed) {
                // Placing a ball on a free cell is what makes the session count as changed.
                ASSERT_TRUE(session->place(2, 2));
            }
            engine::Director& director = engine::Director::instance();
            director.replaceScene(EditorLayer::createScene(session));
            headless.step();
            engine::InputEvent quit;
            quit.kind = engine::InputEvent::Kind::Quit;
            director.platform()->injectEvent(quit);
            headless.step();
            // The two outcomes exclude each other: an unchanged session ends the game at once, a
            // changed one shows the alert and keeps running.
            EXPECT_EQ(director.hasEnded(), !changed);
            EXPECT_EQ(TarviAlert::isVisibleAlert(), changed);
            if (!changed) return;
            director.platform()->injectEvent(quit);  // asked once, not twice
            // The second quit arrives while the alert is still up and must neither end the game
            // nor count as a yes.
            headless.step();
            EXPECT_FALSE(director.hasEnded());
            TarviAlert::getInstance()->rightButton()->activate();  // "Leave"
            EXPECT_TRUE(director.hasEnded());
        });
    }
}

/// A host whose files are a page's: downloads kept here, a file picker the
/// test answers, and the unsaved-work signal remembered.
class PageLikeHost : public RecordingHost {
public:
    // Reports success without touching the disk, so a test can read back exactly which name and
    // bytes a save produced.
    bool writePlayerFile(const std::string& path, const std::string& bytes, std::string&) override {
        downloads.push_back({path, bytes});
        return true;
    }
    bool canPickPlayerFiles() const override { return true; }
    // Keeps the callback instead of calling it, so the answer comes after open() has returned, at
    // a moment the test chooses. The size limit is ignored; a file that is too large is played by
    // a ready-made answer.
    void pickPlayerFile(const std::string& extensions, size_t, std::function<void(const PickedFile&)> picked) override {
        accepted = extensions;
        answer = std::move(picked);
    }
    void setUnsavedWork(bool unsaved) override { this->unsaved = unsaved; }

    std::vector<std::pair<std::string, std::string>> downloads;
    std::string accepted;
    // Empty until a pick is requested, and calling an empty std::function throws, so check it
    // first.
    std::function<void(const PickedFile&)> answer;
    bool unsaved = false;
};

// Open where the host lets the player pick a file: a document replaces the
// stage (after asking, when there are unsaved changes), a file that cannot be
// edited is named and changes nothing; the host hears of unsaved work and
// gets the canonical document when saved.
TEST(EditorOpen, APickedFileReplacesTheStageOrIsRefusedWithItsProblem) {
    struct Case {
        const char* what;
        bool changedBefore;
        // Holds name, bytes and problem in that order; a non-empty problem means that the file
        // could not be read.
        NativeHost::PickedFile file;
        const char* status;  // "" when the file opens
    } cases[] = {
        {"a document, nothing changed", false, {"two.json", R"({"balls":[{"px":"3","py":"1","mx":"0","my":"0"}]})", ""}, ""},
        {"a document over unsaved changes", true, {"two.json", R"({"balls":[{"px":"3","py":"1","mx":"0","my":"0"}]})", ""}, ""},
        {"a level file", false, {"five.csv", formatLevelText({{3, 1, 0, 0, 5}}), ""}, ""},
        {"too large", false, {"big.json", "", "too large"}, "Cannot open big.json: too large"},
        {"not a stage", false, {"notes.txt", "hello", ""}, "Cannot open notes.txt: not a level file (.csv) or a stage document (.json)"},
        {"broken text", false, {"bad.json", "{\"balls\":", ""}, "Cannot open bad.json:1: "},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        onThread([&] {
            HeadlessGame headless(options());
            headless.openStage(5);
            auto host = std::make_shared<PageLikeHost>();
            // Set before the editor is created, so that the editor works with this host from the
            // start.
            NativeCodeLauncher::setHost(host);
            auto session = std::make_shared<EditorSession>("stage.json", EditorSession::Kind::Document,
                                                           std::vector<BallDescription>{{5, 0, 0, 0, 5}});
            engine::Director& director = engine::Director::instance();
            director.replaceScene(EditorLayer::createScene(session));
            headless.step();
            auto editor = EditorLayer::fromScene(director.runningSceneRef());
            ASSERT_TRUE(editor);
            EXPECT_FALSE(host->unsaved);
            if (c.changedBefore) {
                ASSERT_TRUE(session->place(2, 2));
                // The ball above went straight into the session; this goes through the editor,
                // after which the host must have heard of the unsaved work.
                editor->chooseSize(3);
                EXPECT_TRUE(host->unsaved);
            }
            editor->open();
            EXPECT_EQ(host->accepted, ".json,.csv");
            ASSERT_TRUE(host->answer);
            host->answer(c.file);
            if (c.changedBefore) {
                ASSERT_TRUE(TarviAlert::isVisibleAlert()) << "opened over unsaved changes without asking";
                TarviAlert::getInstance()->rightButton()->activate();  // "Open"
            }
            headless.step();
            auto now = EditorLayer::fromScene(director.runningSceneRef());
            ASSERT_TRUE(now);
            if (*c.status) {
                EXPECT_EQ(now, editor);
                // rfind from position 0 matches only at the start, so the JSON case can leave out
                // the parser's own wording after "bad.json:1: ".
                EXPECT_EQ(editor->status().rfind(c.status, 0), 0u) << editor->status();
                // Refused cases start with one ball and no changes, so a count of one shows that
                // the stage was left alone.
                EXPECT_EQ(session->balls().size(), 1u);
                return;
            }
            ASSERT_NE(now, editor);
            EXPECT_EQ(now->session().path(), c.file.name);
            // The three files that open describe the same ball; the JSON ones give no size, which
            // reads as 5.
            EXPECT_EQ(now->session().balls(), (std::vector<BallDescription>{{3, 1, 0, 0, 5}}));
            EXPECT_FALSE(host->unsaved);
            now->save();
            ASSERT_EQ(host->downloads.size(), 1u);
            EXPECT_EQ(host->downloads[0].first, c.file.name);
            // The level file comes back byte for byte. JSON is rewritten in canonical form: keys
            // sorted, the size of 5 left out and a newline at the end.
            EXPECT_EQ(host->downloads[0].second, c.file.name == std::string("five.csv")
                                                     ? c.file.bytes
                                                     : R"({"balls":[{"mx":"0","my":"0","px":"3","py":"1"}]})" "\n");
        });
    }
}

TEST(EditorWindow, AResizedWindowLaysTheEditorOutAgainAndKeepsItsAlert) {
    onThread([&] {
        HeadlessGame headless(options());
        headless.openStage(5);
        auto session = std::make_shared<EditorSession>("stage.json", EditorSession::Kind::Document,
                                                       std::vector<BallDescription>{});
        engine::Director& director = engine::Director::instance();
        director.replaceScene(EditorLayer::createScene(session));
        headless.step();
        auto editor = EditorLayer::fromScene(director.runningSceneRef());
        ASSERT_TRUE(editor);
        const float before = editor->geometry().scale;
        director.platform()->setFrameSize({1200, 1200});  // square: the field shrinks to the height
        headless.step();
        EXPECT_NE(editor->geometry().scale, before);
        // Compared exactly, because the layout must come from the current window size and not from
        // adjusting the previous scale.
        EXPECT_EQ(editor->geometry().scale, EditorGeometry::forWindow(director.winSize()).scale);
        // A tap lands on the cell under it on the new layout.
        BallDescription cell;
        cell.px = 6;
        cell.py = 7;
        // Converted with the geometry after the resize; a point worked out from the old scale
        // could fall on another cell.
        const engine::Vec2 at = editor->geometry().toWindow(field::ballStart(cell));
        headless.touch(engine::TouchPhase::Began, at);
        headless.touch(engine::TouchPhase::Ended, at);
        ASSERT_EQ(session->balls().size(), 1u);
        // A tap on a free cell adds a ball there with mx and my 0 and size 5.
        EXPECT_EQ(session->balls()[0], (BallDescription{6, 7, 0, 0, 5}));
        // The question about leaving stays up through another resize.
        editor->leave();
        ASSERT_TRUE(TarviAlert::isVisibleAlert());
        director.platform()->setFrameSize({640, 1136});
        headless.step();
        EXPECT_TRUE(TarviAlert::isVisibleAlert());
        EXPECT_FALSE(director.hasEnded());
    });
}

/// Every label under `node`, with its transform to the window.
void collectLabels(const engine::Node& node, std::vector<const engine::Label*>& out) {
    if (!node.isVisible()) return;
    if (auto label = dynamic_cast<const engine::Label*>(&node); label && !label->string().empty()) out.push_back(label);
    for (const engine::NodePtr& child : node.children()) collectLabels(*child, out);
}

TEST(EditorWindow, EveryTextIsReadableAndProblemsStandBesideTheirBallsInsideTheWindow) {
    // Balls at the edges of the grid, each with a problem (below the last row); one selected.
    const std::vector<BallDescription> balls{{1, 9, 0, 0, 5}, {9, 9, 0, 0, 5}, {5, 9, 0, 0, 5}, {5, 4, 0, 0, 5}};
    for (const engine::Size frame : {engine::Size{1280, 720}, engine::Size{1080, 2340}, engine::Size{640, 1136}}) {
        SCOPED_TRACE(std::to_string(int(frame.width)) + "x" + std::to_string(int(frame.height)));
        onThread([&] {
            HeadlessGameOptions o = options();
            o.frame = frame;
            HeadlessGame headless(o);
            headless.openStage(5);
            auto session = std::make_shared<EditorSession>("stage.csv", EditorSession::Kind::Level, balls);
            session->select(3);
            engine::Director& director = engine::Director::instance();
            director.replaceScene(EditorLayer::createScene(session));
            headless.step();
            auto editor = EditorLayer::fromScene(director.runningSceneRef());
            ASSERT_TRUE(editor);
            const float unitsPerPixel = director.winSize().width / frame.width;
            std::vector<const engine::Label*> labels;
            collectLabels(*editor, labels);
            ASSERT_GT(labels.size(), 30u);
            size_t problems = 0;
            for (const engine::Label* label : labels) {
                const engine::Affine t = label->nodeToWorldTransform();
                const float pixels = label->fontSize() * std::hypot(t.a, t.b) / unitsPerPixel;
                EXPECT_GE(pixels, 11.99f) << "\"" << label->string() << "\"";
                if (label->string().find("outside") == std::string::npos) continue;
                ++problems;
                // Inside the window, and beside its ball: not over the ball's centre.
                const engine::Size box = label->contentSize();
                const engine::Vec2 low = label->convertToWorldSpace({0, 0}), high = label->convertToWorldSpace({box.width, box.height});
                EXPECT_GE(low.x, 0);
                EXPECT_GE(low.y, 0);
                EXPECT_LE(high.x, director.winSize().width);
                EXPECT_LE(high.y, director.winSize().height);
                for (const BallDescription& b : balls) {
                    const engine::Vec2 c = editor->geometry().toWindow(field::ballStart(b));
                    EXPECT_FALSE(c.x > low.x && c.x < high.x && c.y > low.y && c.y < high.y)
                        << "\"" << label->string() << "\" covers the ball in px " << b.px << ", py " << b.py;
                }
            }
            EXPECT_EQ(problems, 3u);
        });
    }
}

}  // namespace
