// The prover plays a grid on worker threads while the caller polls: the
// progress it reads, a cancel at any moment that stops every worker and leaves
// neither a report nor a game behind, a stage that cannot be played, and the
// clear map of its report, whose lit cells are drops that clear.

#include <gtest/gtest.h>
#include <stdlib.h>

#include <atomic>
#include <chrono>
#include <filesystem>
#include <thread>

#include "screens/game/StageSimulation.h"
#include "solving/AttemptDropPlayers.h"
#include "solving/ClearMap.h"
#include "solving/Prover.h"

namespace {

namespace fs = std::filesystem;
const std::string kResources = POMU_RESOURCE_DIR;

StageSource builtin(int stage) {
    StageSource source;
    source.stage = stage;
    return source;
}

// Headless players that count how many of them are alive.
struct CountedPlayers {
    std::atomic<int> alive{0}, made{0};

    DropPlayerFactory wrap(DropPlayerFactory inner) {
        struct Counted : DropPlayer {
            Counted(std::unique_ptr<DropPlayer> p, CountedPlayers& c) : player(std::move(p)), counts(c) {
                ++counts.alive;
                ++counts.made;
            }
            ~Counted() override { --counts.alive; }
            DropOutcome play(const Drop& drop, double limit) override { return player->play(drop, limit); }
            std::unique_ptr<DropPlayer> player;
            CountedPlayers& counts;
        };
        return [this, inner = std::move(inner)]() -> std::unique_ptr<DropPlayer> {
            return std::make_unique<Counted>(inner(), *this);
        };
    }
};

// The worker games' throwaway folders go to a folder of the test's own.
class ProverTest : public testing::Test {
protected:
    void SetUp() override {
        tmp_ = fs::temp_directory_path() / ("prover-test-" + std::to_string(::getpid()));
        fs::create_directories(tmp_);
        const char* old = std::getenv("TMPDIR");
        if (old) oldTmp_ = old;
        hadTmp_ = old != nullptr;
        ::setenv("TMPDIR", tmp_.c_str(), 1);
    }
    void TearDown() override {
        if (hadTmp_) ::setenv("TMPDIR", oldTmp_.c_str(), 1);
        else ::unsetenv("TMPDIR");
        fs::remove_all(tmp_);
    }
    bool leftNothing() const { return fs::is_empty(tmp_); }

    fs::path tmp_;
    std::string oldTmp_;
    bool hadTmp_ = false;
};

// Polls as a screen does, once a frame, until the report is there.
const GridReport& awaitReport(Prover& prover) {
    double last = 0;
    while (!prover.report()) {
        const double now = prover.progress();
        EXPECT_GE(now, last);
        last = now;
        std::this_thread::sleep_for(std::chrono::milliseconds(16));
    }
    return *prover.report();
}

TEST_F(ProverTest, CancelStopsEveryWorkerAndLeavesNoReport) {
    struct Case {
        const char* when;
        bool afterFirstDrops;
    } cases[] = {{"at once", false}, {"mid-run", true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.when);
        CountedPlayers counts;
        DropGridShape grid;  // the full grid: minutes of work, far from done when cancelled
        grid.jobs = 3;
        Prover prover(grid, counts.wrap(attemptDropPlayers(builtin(7), kResources)));
        if (c.afterFirstDrops)
            while (prover.progress() == 0) std::this_thread::sleep_for(std::chrono::milliseconds(5));
        prover.cancel();
        EXPECT_FALSE(prover.running());
        EXPECT_EQ(counts.alive, 0) << "a worker's game outlived the cancel";
        EXPECT_LE(counts.made, 3);
        EXPECT_TRUE(leftNothing()) << "a worker's game left its folder";
        const double stopped = prover.progress();
        EXPECT_LT(stopped, 1.0);
        if (c.afterFirstDrops) {
            EXPECT_GT(stopped, 0.0);
        }
        EXPECT_EQ(prover.report(), nullptr);
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
        EXPECT_EQ(prover.progress(), stopped) << "a drop was played after the cancel";
        EXPECT_EQ(prover.report(), nullptr);
    }
}

TEST_F(ProverTest, DestroyingARunningProverStopsItsWorkers) {
    CountedPlayers counts;
    {
        DropGridShape grid;
        grid.jobs = 2;
        Prover prover(grid, counts.wrap(attemptDropPlayers(builtin(7), kResources)));
        while (counts.made == 0) std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    EXPECT_EQ(counts.alive, 0);
    EXPECT_TRUE(leftNothing());
}

TEST_F(ProverTest, AStageThatCannotBePlayedEndsTheRunWithItsError) {
    StageSource broken;
    broken.kind = StageSource::Kind::Document;
    broken.text = "{\"balls\":";
    DropGridShape grid;
    grid.jobs = 2;
    Prover prover(grid, attemptDropPlayers(broken, kResources));
    const GridReport& report = awaitReport(prover);
    EXPECT_NE(report.error, "");
    EXPECT_LT(prover.progress(), 1.0);
    EXPECT_TRUE(leftNothing());
}

// A paced run plays exactly what it is allowed, so a frame that waits for it
// sees the same progress every time, and ends with the same report.
TEST_F(ProverTest, APacedRunPlaysOnlyItsAllowance) {
    DropGridShape grid;
    grid.sizeTags = {2};
    grid.xStep = 160;
    grid.atStep = 2;  // 25 drops
    grid.jobs = 3;
    const DropPlayerFactory players = attemptDropPlayers(builtin(5), kResources);
    Prover paced(grid, players, 100, Prover::Pace::Paced);
    std::this_thread::sleep_for(std::chrono::milliseconds(30));
    EXPECT_EQ(paced.progress(), 0.0);
    for (size_t allowed : {size_t(4), size_t(11), size_t(11), size_t(40)}) {
        paced.allow(allowed);
        paced.waitForPlayed(allowed);
        const double expected = double(std::min<size_t>(allowed, 25)) / 25;
        EXPECT_EQ(paced.progress(), expected);
        std::this_thread::sleep_for(std::chrono::milliseconds(30));
        EXPECT_EQ(paced.progress(), expected) << "a drop beyond the allowance of " << allowed;
    }
    paced.wait();
    ASSERT_NE(paced.report(), nullptr);
    EXPECT_EQ(paced.report()->results, solveGrid(grid, players, 100).results);
}

// A run on the caller starts no thread: nothing is played until the caller
// plays, each slice plays at least one drop, and the report is a worker run's.
TEST_F(ProverTest, ARunOnTheCallerPlaysInItsSlicesAndEndsWithTheWorkersReport) {
    DropGridShape grid;
    grid.sizeTags = {1, 2};
    grid.xStep = 160;
    grid.atStep = 2;  // 50 drops
    const DropPlayerFactory players = attemptDropPlayers(builtin(5), kResources);
    Prover here(grid, players, 100, Prover::Pace::OnCaller);
    std::this_thread::sleep_for(std::chrono::milliseconds(30));
    EXPECT_EQ(here.progress(), 0.0);
    EXPECT_TRUE(here.running());
    here.playHere(0);
    EXPECT_EQ(here.progress(), 1.0 / 50) << "a slice of no time still plays one drop";
    here.waitForPlayed(20);
    EXPECT_EQ(here.progress(), 20.0 / 50);
    EXPECT_EQ(here.report(), nullptr);
    int slices = 0;
    while (here.running() && slices < 1000) {
        here.playHere(0.001);
        ++slices;
    }
    EXPECT_FALSE(here.running());
    ASSERT_NE(here.report(), nullptr);
    EXPECT_EQ(here.report()->error, "");
    EXPECT_EQ(here.report()->results, solveGrid(grid, players, 100).results);
    EXPECT_TRUE(leftNothing()) << "the caller's game left its folder";

    Prover cancelled(grid, players, 100, Prover::Pace::OnCaller);
    cancelled.playHere(0);
    cancelled.cancel();
    EXPECT_FALSE(cancelled.running());
    cancelled.playHere(1);
    EXPECT_EQ(cancelled.progress(), 1.0 / 50) << "a drop was played after the cancel";
    EXPECT_EQ(cancelled.report(), nullptr);
    EXPECT_TRUE(leftNothing());
}

// What the editor does with a finished run: its clear map shows every result,
// and a tap on a lit cell finds a drop that clears the stage when played.
TEST_F(ProverTest, ClearMapOfAFinishedRunLightsTheDropsThatClear) {
    DropGridShape grid;
    grid.xStep = 64;  // x 0, 64, …, 640
    grid.atStep = 1;  // lift 0, 1, …, 8 s
    grid.jobs = 4;
    const StageSource stage = builtin(5);
    Prover prover(grid, attemptDropPlayers(stage, kResources));
    const GridReport& report = awaitReport(prover);
    ASSERT_EQ(report.error, "");
    EXPECT_EQ(prover.progress(), 1.0);
    ASSERT_GT(report.cleared, 0);
    ASSERT_LT(report.cleared, report.tried);

    const ClearMapLayout layout{5, 10};
    const ClearMapPicture map = drawClearMap(grid, report, layout);
    ASSERT_EQ(map.width, 3 * 11 * 5 + 2 * 10);
    ASSERT_EQ(map.height, 9 * 5);
    HeadlessGameOptions options;
    options.resourceDir = kResources;
    HeadlessGame game(options);
    int lit = 0, replayed = 0;
    std::vector<int> litOfSize(3, 0);
    for (int py = 0; py < map.height; ++py)
        for (int px = 0; px < map.width; ++px) {
            const uint8_t* p = &map.rgba[(size_t(py) * size_t(map.width) + size_t(px)) * 4];
            const bool pixelLit = MapColour{p[0], p[1], p[2], p[3]} == kMapCleared;
            const std::optional<size_t> drop = layout.dropAt(grid, px, py);
            if (!drop) {
                EXPECT_FALSE(pixelLit) << "lit between the panels at " << px << "," << py;
                continue;
            }
            EXPECT_EQ(pixelLit, report.results[*drop] == DropResult::Cleared) << "at " << px << "," << py;
            // The tap of the middle of a lit cell: that drop clears.
            if (!pixelLit || px % 65 % 5 != 2 || py % 5 != 2) continue;
            ++lit;
            ++litOfSize[size_t(px / 65)];
            if (replayed >= 4) continue;
            SimulationRequest replay;
            replay.source = stage;
            replay.aim(grid.drop(*drop));
            replay.limit = grid.limit;
            EXPECT_EQ(simulateAttempt(game, replay).result, DropResult::Cleared);
            ++replayed;
        }
    EXPECT_EQ(lit, report.cleared);
    for (size_t s = 0; s < 3; ++s) EXPECT_NEAR(report.sizeClearRate(grid, s), litOfSize[s] / 99.0, 1e-12);
    EXPECT_EQ(layout.dropAt(grid, 11 * 5, 0), std::nullopt);  // between panels 0 and 1
    EXPECT_EQ(layout.dropAt(grid, map.width, 0), std::nullopt);
    EXPECT_EQ(layout.dropAt(grid, 0, map.height), std::nullopt);
}

}  // namespace
