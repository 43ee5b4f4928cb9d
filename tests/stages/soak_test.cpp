// The soak run: every attempt of every kind of ending (clears, losses over
// the top, missed drops, stalls to the countdown, attempts cut off undecided)
// leaves exactly the live nodes the first one left; a node kept past its
// attempt is found and named; memory growth beyond the tolerance is reported.
// Resident memory itself is checked by the release run, not here (the
// sanitizers' quarantine holds freed memory).

#include <gtest/gtest.h>

#include "SoakRun.h"
#include "engine/scene/Node.h"
#include "tests/stages/StageList.h"

namespace {

constexpr long kAnyGrowth = 1L << 40;  // KiB: memory is not judged here

// The stages the game ships, numbered as the game does.
std::vector<SoakStage> shippedStages() {
    std::vector<SoakStage> stages;
    const int last = 50 + int(stagetest::bundledDocuments().size());
    for (int n = 1; n <= last; ++n) stages.push_back({std::to_string(n), stagetest::sourceOf(n)});
    return stages;
}

// A ball that sinks below the field and never comes in: every drop stalls.
SoakStage stallingStage() {
    SoakStage stage{"sinking.csv", {}};
    stage.source.kind = StageSource::Kind::LevelText;
    stage.source.text = stagetest::readFile(std::string(POMU_TEST_FIXTURES) + "/stagedoc/sinking.csv");
    return stage;
}

SoakPlan plan(std::vector<SoakStage> stages, int attempts, double limit = 30) {
    SoakPlan p;
    p.stages = std::move(stages);
    p.attempts = attempts;
    p.grid.limit = limit;
    p.resourceDir = stagetest::kResources;
    return p;
}

TEST(Soak, EveryAttemptLeavesTheLiveNodesOfTheFirst) {
    std::vector<SoakStage> mixed = shippedStages();
    mixed.push_back(stallingStage());
    struct Case {
        const char* name;
        SoakPlan plan;
        std::vector<int SoakReport::*> mustHappen;  // endings that must occur
    } cases[] = {
        {"shipped stages and a stall", plan(mixed, 300),
         {&SoakReport::cleared, &SoakReport::lostTop, &SoakReport::lostMissed, &SoakReport::lostCountdown}},
        // Cut off at 2 s, before the stall's countdown ends: the scene goes mid-play.
        {"undecided", plan({stallingStage()}, 4, 2), {&SoakReport::undecided}},
    };
    for (const Case& c : cases) {
        std::vector<long long> counts;
        SoakReport report = playSoak(c.plan, [&](const SoakAttempt& a) { counts.push_back(a.liveNodes); });
        ASSERT_EQ(report.error, "") << c.name;
        ASSERT_EQ(report.attempts, c.plan.attempts) << c.name;
        for (size_t i = 0; i < counts.size(); ++i)
            EXPECT_EQ(counts[i], report.baselineNodes) << c.name << ": attempt " << i + 1;
        for (int SoakReport::*ending : c.mustHappen) EXPECT_GT(report.*ending, 0) << c.name;
        EXPECT_EQ(soakProblems(c.plan, report, kAnyGrowth), std::vector<std::string>()) << c.name;
    }
}

TEST(Soak, ANodeKeptPastItsAttemptIsNamed) {
    const SoakPlan soak = plan({{"1", stagetest::sourceOf(1)}, {"7", stagetest::sourceOf(7)}}, 6);
    std::vector<engine::NodePtr> kept;
    SoakReport report = playSoak(soak, [&](const SoakAttempt& a) {
        if (a.number == 3) kept.push_back(engine::Node::create());
    });
    ASSERT_EQ(report.error, "");
    EXPECT_EQ(report.attemptsAboveBaseline, 3);
    ASSERT_TRUE(report.firstAboveBaseline);
    EXPECT_EQ(report.firstAboveBaseline->number, 4);
    EXPECT_EQ(report.lastNodes, report.baselineNodes + 1);
    const std::string baseline = std::to_string(report.baselineNodes), more = std::to_string(report.baselineNodes + 1);
    EXPECT_EQ(soakProblems(soak, report, kAnyGrowth),
              std::vector<std::string>{"3 of 6 attempts left more live nodes than the " + baseline +
                                       " after the first; the first was attempt 4 (" +
                                       soakDropText(soak, *report.firstAboveBaseline) + ") with " + more +
                                       ", the last left " + more});
    EXPECT_EQ(soakDropText(soak, *report.firstAboveBaseline).rfind("stage 7 --size ", 0), 0u);
}

TEST(Soak, MemoryGrowthBeyondTheToleranceIsAProblem) {
    const SoakPlan soak = plan({{"1", stagetest::sourceOf(1)}}, 10000);
    struct Case {
        long at100, atEnd, tolerance;
        bool problem;
    } cases[] = {
        {20000, 20512, 512, false},  // exactly the tolerance
        {20000, 20513, 512, true},
        {20000, 19000, 0, false},    // shrinking is fine
        {-1, 90000, 0, false},       // fewer than 100 attempts: nothing to compare
        {20000, -1, 0, false},       // memory unknown
    };
    for (const Case& c : cases) {
        SoakReport report;
        report.attempts = 10000;
        report.residentAt100 = c.at100;
        report.residentAtEnd = c.atEnd;
        std::vector<std::string> problems = soakProblems(soak, report, c.tolerance);
        EXPECT_EQ(problems.size(), c.problem ? 1u : 0u) << c.at100 << " to " << c.atEnd;
    }
    SoakReport grown;
    grown.attempts = 10000;
    grown.residentAt100 = 20000;
    grown.residentAtEnd = 23000;
    EXPECT_EQ(soakProblems(soak, grown, 512),
              std::vector<std::string>{"resident memory grew by 3000 KiB from attempt 100 to attempt 10000 "
                                       "(20000 to 23000 KiB; tolerance 512 KiB)"});
}

}  // namespace
