// The built-in stages' clear rates the editor sets a player's stage beside:
// the shipped data is what the prover finds today, and the nearest stage is
// chosen on the same grid only.

#include <gtest/gtest.h>

#include <json/reader.h>
#include <json/value.h>

#include <fstream>
#include <sstream>

#include "solving/AttemptDropPlayers.h"
#include "solving/Prover.h"
#include "solving/StageCurve.h"

namespace {

// Checks the shipped curve against two sources: its first grid against the stored solve table for
// all fifty stages, its second, coarser grid against drops played during the test for three
// stages. The nearest-stage test then puts invented clear counts to the same curve, and the last
// test gives fromText texts it has to turn down. Stage n stands at index n - 1 in each list of
// cleared counts.
std::string readFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

// An ASSERT cannot be used in a function that returns a value, so a parse error is recorded here
// and the caller goes on with whatever curve came back.
StageCurve shippedCurve() {
    std::string error;
    StageCurve curve = StageCurve::fromText(readFile(std::string(POMU_RESOURCE_DIR) + "/data/stage_curve.json"), error);
    EXPECT_EQ(error, "");
    return curve;
}

// Four times the default steps keep every fourth position and lift: 81 by 81 for each of three
// sizes becomes 21 by 21, so 19683 drops shrink to 1323. Those are the tried counts in the
// nearest-stage table.
DropGridShape oneThreadGrid() {
    DropGridShape grid;
    grid.xStep *= 4;
    grid.atStep *= 4;
    return grid;
}

TEST(StageCurve, ShippedRatesAreTheProversOnBothGrids) {
    const StageCurve curve = shippedCurve();
    // Both grids are indexed below, so the test has to stop here if the count is wrong.
    ASSERT_EQ(curve.grids().size(), 2u);
    // The full grid: the stored solve table of every built-in stage.
    Json::Value solved;
    // The stream operator throws on text that does not parse, so a fixture that cannot be read,
    // and so comes back as "", ends the test here.
    std::stringstream(readFile(std::string(POMU_TEST_FIXTURES) + "/stages/best_drops.json")) >> solved;
    const StageCurve::Grid& full = curve.grids()[0];
    ASSERT_TRUE(full.shape.sameDrops(DropGridShape{}));
    ASSERT_EQ(full.cleared.size(), 50u);
    for (int stage = 1; stage <= 50; ++stage)
        EXPECT_EQ(full.cleared[size_t(stage - 1)], solved["stages"][stage - 1]["cleared"].asUInt()) << "stage " << stage;
    // The page's grid: a few stages played again now.
    const StageCurve::Grid& coarse = curve.grids()[1];
    ASSERT_TRUE(coarse.shape.sameDrops(oneThreadGrid()));
    EXPECT_EQ(coarse.tried, oneThreadGrid().dropCount());
    for (const int stage : {2, 23, 50}) {
        StageSource source;
        source.stage = stage;
        DropGridShape grid = oneThreadGrid();
        grid.jobs = 2;
        const GridReport report = solveGrid(grid, attemptDropPlayers(source, POMU_RESOURCE_DIR));
        EXPECT_EQ(size_t(report.cleared), coarse.cleared[size_t(stage - 1)]) << "stage " << stage;
    }
}

TEST(StageCurve, NearestStageIsFoundOnTheSameGridOnly) {
    const StageCurve curve = shippedCurve();
    // Only the two counts are filled in, so the stage has to be found from cleared and tried
    // without the results of single drops.
    auto report = [](int cleared, int tried) {
        GridReport r;
        r.cleared = cleared;
        r.tried = tried;
        return r;
    };
    struct Case {
        const char* what;
        DropGridShape grid;
        GridReport report;
        std::optional<int> stage;
    } cases[] = {
        {"stage 23's own rate", DropGridShape{}, report(177, 19683), 23},
        {"every drop clears: stage 1", DropGridShape{}, report(19683, 19683), 1},
        {"harder than every stage: the hardest", DropGridShape{}, report(1, 19683), 50},
        {"no drop clears: nothing to compare", DropGridShape{}, report(0, 19683), std::nullopt},
        {"the page's grid", oneThreadGrid(), report(231, 1323), 2},
        {"a grid the curve was not made on", [] { DropGridShape g; g.xStep = 80; return g; }(), report(5, 243),
         std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(curve.nearestStage(c.grid, c.report), c.stage);
    }
}

TEST(StageCurve, TextThatIsNoCurveGivesAnEmptyOneAndSaysWhy) {
    // The last text is well-formed JSON, but it claims 6 clears out of 5 drops tried, so fromText
    // has to compare the numbers with each other as well as find them.
    for (const char* text : {"", "[]", "{\"grids\":3}", "{\"grids\":[{\"xStep\":8}]}",
                             R"({"grids":[{"sizes":[0],"xStep":8,"atStep":0.1,"atMax":8,"limit":30,"tried":5,"cleared":[6]}]})"}) {
        SCOPED_TRACE(text);
        std::string error;
        // Nothing half-read may come back: the curve has no grids at all, and the reason is in
        // error.
        EXPECT_TRUE(StageCurve::fromText(text, error).grids().empty());
        EXPECT_NE(error, "");
    }
}

}  // namespace
