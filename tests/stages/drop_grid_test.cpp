// The solver's grid of drops: the same results on one worker or several, the
// counts and ranking it reports, best drops that replay as clears, the solve
// verb's exit statuses and its clear map picture.

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <set>
#include <tuple>

#include "DropText.h"
#include "Verbs.h"
#include "engine/scene/render/ImageFile.h"
#include "solving/AttemptDropPlayers.h"
#include "solving/ClearMap.h"
#include "solving/Prover.h"
#include "stagedoc/StageFile.h"
#include "tests/stages/StageList.h"

namespace {

// Exercises the solver at two levels: solveGrid is called directly with a player factory, and
// runSolve is called with command-line arguments, its exit status, JSON and PNG being read back.
// Results are checked against a second source: four workers against one, a single replayed attempt
// against the grid's best drop, and the map's lit pixels against the drops in the JSON. The path
// ends in a slash, so file names are appended to it directly.
const std::string kFixtures = std::string(POMU_TEST_FIXTURES) + "/stages/";

// Carries the file's contents as the source text, not its path; the solve verb's cases pass paths
// instead.
StageSource levelSource(const std::string& name) {
    StageSource source;
    source.kind = StageSource::Kind::LevelText;
    source.text = stagetest::readFile(kFixtures + name);
    return source;
}

// One size, five columns and five lifts make 25 drops. The test's expected 5 * 5 follows from
// these steps, so change them together; only `jobs` differs between the compared runs.
DropGridShape smallGrid(int jobs) {
    DropGridShape grid;
    grid.sizeTags = {2};
    grid.xStep = 160;  // x 0, 160, …, 640
    grid.atStep = 2;   // lift 0, 2, …, 8 s
    grid.jobs = jobs;
    return grid;
}

TEST(DropGrid, WorkersShareTheGridWithoutChangingAnyResult) {
    const StageSource source = levelSource("one_ball.csv");
    const DropPlayerFactory players = attemptDropPlayers(source, stagetest::kResources);
    // The limit of 100 exceeds the 25 drops of the grid, so `best` can hold every clearing drop
    // and its size can be compared with `cleared`.
    GridReport alone = solveGrid(smallGrid(1), players, 100);
    GridReport shared = solveGrid(smallGrid(4), players, 100);
    ASSERT_EQ(alone.error, "");
    EXPECT_EQ(alone.tried, 5 * 5);
    EXPECT_EQ(alone.results, shared.results);
    EXPECT_EQ(alone.frames, shared.frames);
    // Fatal, because best[0] is read for the replay below and must exist.
    ASSERT_GT(alone.cleared, 0);
    EXPECT_LT(alone.cleared, alone.tried);  // a drop at a wall misses the ball in the middle
    EXPECT_EQ(int(alone.best.size()), alone.cleared);
    // More clearing neighbours come first, and fewer frames decide between equals: (3 neighbours,
    // 400 frames) precedes (3, 450), which precedes (2, 100). Full ties may stand in either order.
    for (size_t i = 1; i < alone.best.size(); ++i) {
        const GridDrop &a = alone.best[i - 1], &b = alone.best[i];
        EXPECT_TRUE(a.clearingNeighbours > b.clearingNeighbours ||
                    (a.clearingNeighbours == b.clearingNeighbours && a.frames <= b.frames))
            << "drop " << i << " is ranked above a more robust one";
    }

    HeadlessGameOptions options;
    options.resourceDir = stagetest::kResources;
    HeadlessGame game(options);
    // Plays the top drop once more outside the grid; the same frame count shows that both routes
    // run the same attempt.
    SimulationRequest replay;
    replay.source = source;
    replay.sizeTag = alone.best[0].sizeTag;
    replay.x = alone.best[0].x;
    replay.at = alone.best[0].at;
    SimulationOutcome outcome = simulateAttempt(game, replay);
    EXPECT_EQ(outcome.result, SimulationOutcome::Result::Cleared);
    EXPECT_EQ(outcome.frames, alone.best[0].frames);
}

TEST(DropGrid, TextForms) {
    GridReport report;
    report.tried = 19683;
    report.cleared = 1234;
    // 1234 / 19683 is 0.06269…, which rounds to 6.27%.
    EXPECT_EQ(clearRateText(report), "1234/19683 (6.27%)");
    // With nothing tried the rate must still print as zero rather than come from a division by
    // zero.
    EXPECT_EQ(clearRateText(GridReport{}), "0/0 (0.00%)");
    // 23 * 0.1 gives this value in doubles; the text must show the short 2.3. The last two fields
    // do not appear in it.
    EXPECT_EQ(simArguments({2, 320, 2.3000000000000003, 0, 0}), "--size 2 --x 320 --at 2.3");
    EXPECT_EQ(simArguments({0, 8, 0, 0, 0}), "--size 0 --x 8 --at 0");
}

// Status 0 means some drop clears, 1 that the grid ran without a clear, and 2 that the arguments
// or the file were refused.
TEST(SolveVerb, ExitStatuses) {
    struct Case {
        std::vector<std::string> args;
        int status;
    } cases[] = {
        {{kFixtures + "one_ball.csv", "--x-step", "320", "--at-step", "4"}, 0},
        {{kFixtures + "far_apart.csv", "--x-step", "320", "--at-step", "4"}, 1},  // no drop reaches both balls
        {{}, 2},
        {{"--all", "7"}, 2},
        {{"51"}, 2},
        {{kFixtures + "one_ball.csv", "--jobs", "0"}, 2},
        {{kFixtures + "one_ball.csv", "--x-step", "fast"}, 2},
        {{kFixtures + "one_ball.csv", "--colour", "red"}, 2},
        {{kFixtures + "missing.csv"}, 2},
        {{"5", "6", "--map", "two.png"}, 2},
        {{"--all", "--map", "all.png"}, 2},
    };
    for (const Case& c : cases) {
        // GoogleTest allows one capture per stream at a time, so both are ended before the next
        // case; only stdout goes into the failure message.
        testing::internal::CaptureStdout();
        testing::internal::CaptureStderr();
        int status = runSolve(c.args);
        std::string out = testing::internal::GetCapturedStdout();
        testing::internal::GetCapturedStderr();
        EXPECT_EQ(status, c.status) << testing::PrintToString(c.args) << "\n" << out;
    }
}

// --map: a real PNG of three panels (sizes 0, 1, 2 from the left), 4 pixels
// per drop and 12 between panels, lit exactly where solve's clearing drops are.
TEST(SolveVerb, MapLightsExactlyTheClearingDrops) {
    const std::filesystem::path dir =
        std::filesystem::temp_directory_path() / ("pomu-solve-map-" + std::to_string(::getpid()));
    std::filesystem::create_directories(dir);
    const std::string png = (dir / "map.png").string(), json = (dir / "solve.json").string();
    testing::internal::CaptureStdout();
    testing::internal::CaptureStderr();
    // Steps of 64 and 1 keep every x and lift a whole number, so the casts to int below lose
    // nothing.
    const int status = runSolve({"5", "--x-step", "64", "--at-step", "1", "--best", "100", "--jobs", "4", "--json",
                                 json, "--map", png});
    testing::internal::GetCapturedStdout();
    testing::internal::GetCapturedStderr();
    ASSERT_EQ(status, 0);

    // solve's clearing drops: with --best 100 and fewer clears, all of them.
    const Json::Value stage = stagetest::parseJson(stagetest::readFile(json))["stages"][0];
    const int cleared = stage["cleared"].asInt();
    // Without a clear, two empty sets would match and prove nothing.
    ASSERT_GT(cleared, 0);
    ASSERT_EQ(int(stage["best"].size()), cleared);
    std::set<std::tuple<int, int, int>> clearing;  // size, x, lift in whole seconds
    for (const Json::Value& d : stage["best"])
        clearing.insert({d["size"].asInt(), int(d["x"].asDouble()), int(d["at"].asDouble())});

    std::string error;
    const std::optional<engine::DecodedImage> image = engine::decodeImage(png, error);
    ASSERT_TRUE(image) << error;
    // 640 / 64 + 1 columns and 8 / 1 + 1 lifts; the picture is therefore 3 * 44 + 24 = 156 pixels
    // wide and 36 high.
    constexpr int kCells = 11, kLifts = 9, kCell = 4, kGap = 12;
    ASSERT_EQ(image->width, 3 * kCells * kCell + 2 * kGap);
    ASSERT_EQ(image->height, kLifts * kCell);
    std::set<std::tuple<int, int, int>> lit;
    for (int y = 0; y < image->height; ++y)
        for (int x = 0; x < image->width; ++x) {
            const uint8_t* p = &image->rgba[(size_t(y) * size_t(image->width) + size_t(x)) * 4];
            if (MapColour{p[0], p[1], p[2], p[3]} != kMapCleared) continue;
            // A panel and the gap after it span 56 pixels: x = 61 is size 1, pixel 5 of its panel,
            // column 1, so drop x 64.
            const int size = x / (kCells * kCell + kGap), inPanel = x % (kCells * kCell + kGap);
            ASSERT_LT(inPanel, kCells * kCell) << "a lit pixel between the panels at " << x << "," << y;
            // The set folds the 16 pixels of a cell into one drop; row y = 9 gives lift 2, counted
            // from the top.
            lit.insert({size, inPanel / kCell * 64, y / kCell});
        }
    EXPECT_EQ(lit, clearing);
    std::filesystem::remove_all(dir);
}

}  // namespace
