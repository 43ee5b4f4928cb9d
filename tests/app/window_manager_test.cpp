// The game's window as a desktop shows it: the real program on a virtual X
// server with a window manager (openbox) that frames, places and focuses it.
// Its title, where it reopens, that it stays inside the work area and keeps a
// readable smallest size, and a second start that brings it to the front.

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <fstream>
#include <utility>

#include "BackgroundProgram.h"
#include "ProgramRun.h"
#include "X11Windows.h"
#include "support/VirtualDisplay.h"

namespace {

using x11test::Box;

class WindowManagerTest : public ::testing::Test {
protected:
    void SetUp() override {
        if (!display_.hasWindowManager()) GTEST_SKIP() << "Xvfb or openbox is not installed";
        screen_ = std::make_unique<x11test::Screen>(display_.name());
        ASSERT_TRUE(screen_->open());
        // A window opened while the window manager is still starting may never
        // be mapped (SDL then waits for good): the game starts once it manages.
        ASSERT_TRUE(x11test::waitFor([&] { return screen_->managed(); })) << "openbox did not take the screen";
        chmod(runtime_.path.c_str(), 0700);
        std::ofstream(dir_ / "settings.json") << "{}\n";
    }

    /// What every start of the game here gets: this display, no sound device,
    /// a private runtime folder for the hand-over socket. On an X display SDL
    /// talks to D-Bus, whose library keeps an allocation to the end, so a
    /// sanitised build does not count leaks in these runs.
    std::vector<std::string> environment() const {
        return {"DISPLAY=" + display_.name(), "SDL_VIDEODRIVER=x11", "SDL_AUDIODRIVER=dummy",
                "XDG_RUNTIME_DIR=" + runtime_.path.string(), "ASAN_OPTIONS=detect_leaks=0"};
    }
    std::vector<std::string> gameArgs(std::vector<std::string> extra = {}) const {
        std::vector<std::string> args = {"--data-dir", dir_ / "data", "--settings", dir_ / "settings.json",
                                         "--renderer", "software"};
        args.insert(args.end(), extra.begin(), extra.end());
        return args;
    }
    /// The framed window of a started game, once the window manager shows it (0 when it never does).
    Window framedWindow(programrun::BackgroundProgram& game) {
        Window w = 0;
        x11test::waitFor([&] {
            if (!game.running()) return true;
            w = screen_->windowOf(game.pid);
            return w != 0 && screen_->viewable(w) && screen_->frame(w).has_value();
        });
        return game.running() ? w : 0;
    }
    /// Closes the game's window as its close button does and waits for the game to end.
    void closeAndWait(programrun::BackgroundProgram& game, Window w) {
        screen_->close(w);
        EXPECT_EQ(game.waitForExit(std::chrono::seconds(30)), 0) << programrun::readText(dir_ / "background.err");
    }
    /// Starts the game, waits for its framed window, lets `look` see it, closes it.
    void playOnce(const std::vector<std::string>& extra, const std::function<void(Window)>& look) {
        programrun::BackgroundProgram game(programrun::pomuPlus(), gameArgs(extra), dir_, environment());
        const Window w = framedWindow(game);
        ASSERT_NE(w, 0u) << programrun::readText(dir_ / "background.err");
        look(w);
        closeAndWait(game, w);
    }

    pomutest::VirtualDisplay display_{"1280x1024x24", true};
    std::unique_ptr<x11test::Screen> screen_;
    programrun::TempDir dir_, runtime_;
};

TEST_F(WindowManagerTest, TheWindowIsTitledByTheGameOrTheFileEdited) {
    struct Case {
        std::vector<std::string> args;
        std::string title;
    };
    const Case cases[] = {
        {{}, "Pomu+"},
        {{"--edit", dir_ / "my stage.json"}, "my stage.json \u2014 Pomu+"},
    };
    for (const Case& c : cases) {
        playOnce(c.args, [&](Window w) {
            EXPECT_TRUE(x11test::waitFor([&] { return screen_->title(w) == c.title; }, std::chrono::seconds(5)))
                << screen_->title(w);
        });
    }
}

TEST_F(WindowManagerTest, TheWindowReopensWhereItWasClosedAndKeepsAReadableSmallestSize) {
    std::vector<Box> shown;
    for (int start = 0; start < 3; ++start) {
        playOnce({}, [&](Window w) {
            // Where it settles: the same place twice, a fifth of a second apart.
            Box last = screen_->client(w);
            x11test::waitFor([&] {
                std::this_thread::sleep_for(std::chrono::milliseconds(200));
                const Box now = screen_->client(w);
                return std::exchange(last, now) == now;
            });
            shown.push_back(last);
            const Box smallest = screen_->minimumSize(w);
            EXPECT_EQ(smallest.w, 360);
            EXPECT_EQ(smallest.h, 640);
        });
    }
    ASSERT_EQ(shown.size(), 3u);
    EXPECT_EQ(shown[1], shown[0]) << "second start at " << shown[1].x << "," << shown[1].y << " instead of "
                                  << shown[0].x << "," << shown[0].y;
    EXPECT_EQ(shown[2], shown[0]);
}

TEST_F(WindowManagerTest, AWindowClosedLargerThanTheScreenReopensInsideTheWorkArea) {
    // Closed at 3000 × 3000: the next start, without --size, opens it as it was left.
    playOnce({"--size", "3000x3000"}, [](Window) {});
    playOnce({}, [&](Window w) {
        const Box work = screen_->workArea();
        EXPECT_TRUE(x11test::waitFor([&] { return work.holds(*screen_->frame(w)); }, std::chrono::seconds(10)))
            << "frame " << screen_->frame(w)->x << "," << screen_->frame(w)->y << " " << screen_->frame(w)->w << "x"
            << screen_->frame(w)->h << " in a work area of " << work.w << "x" << work.h;
    });
}

TEST_F(WindowManagerTest, ASecondStartBringsTheRunningGamesWindowToTheFront) {
    programrun::BackgroundProgram game(programrun::pomuPlus(), gameArgs(), dir_, environment());
    const Window w = framedWindow(game);
    ASSERT_NE(w, 0u) << programrun::readText(dir_ / "background.err");
    for (const std::vector<std::string>& second : {std::vector<std::string>{}, {"--stage", "7"}}) {
        screen_->minimise(w);
        ASSERT_TRUE(x11test::waitFor([&] { return !screen_->viewable(w); }));
        programrun::RunResult run =
            programrun::run(programrun::pomuPlus(), gameArgs(second), dir_, {environment(), std::chrono::seconds(30)});
        EXPECT_EQ(run.status, 0) << run.err;
        EXPECT_NE(run.err.find("its window was brought to the front"), std::string::npos) << run.err;
        EXPECT_TRUE(x11test::waitFor([&] { return screen_->viewable(w) && screen_->active() == w; }))
            << "shown " << screen_->viewable(w) << ", active " << screen_->active() << " instead of " << w << "\n"
            << programrun::readText(dir_ / "background.err");
    }
    closeAndWait(game, w);
}

}  // namespace
