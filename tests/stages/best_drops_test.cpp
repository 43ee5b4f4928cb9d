// The best drop that `pomu-stages solve --all` found for each shipped stage,
// stored in tests/fixtures/stages/best_drops.json, replayed with the sim
// semantics: a change to the physics or the rules that makes a stage
// impossible to clear with its stored drop shows up here. Regenerate the file
// with the command in docs/stages.md.

#include <gtest/gtest.h>

#include <set>
#include <string>

#include "screens/game/StageSimulation.h"
#include "tests/stages/StageList.h"

namespace {

Json::Value storedDrops() {
    return stagetest::parseJson(stagetest::readFile(std::string(POMU_TEST_FIXTURES) + "/stages/best_drops.json"));
}

TEST(StoredBestDrops, CoverEveryShippedStage) {
    Json::Value stored = storedDrops();
    ASSERT_TRUE(stored["stages"].isArray());
    std::set<int> listed;
    for (const Json::Value& stage : stored["stages"]) {
        listed.insert(stage["stage"].asInt());
        EXPECT_FALSE(stage["best"].empty()) << "stage " << stage["stage"].asInt() << " has no stored drop";
    }
    const int last = 50 + int(stagetest::bundledDocuments().size());
    for (int stage = 1; stage <= last; ++stage) EXPECT_TRUE(listed.count(stage)) << "no stored drop for stage " << stage;
}

TEST(StoredBestDrops, EachClearsItsStage) {
    HeadlessGameOptions options;
    options.resourceDir = stagetest::kResources;
    HeadlessGame game(options);
    const Json::Value stored = storedDrops();
    ASSERT_TRUE(stored["stages"].isArray());
    for (const Json::Value& stage : stored["stages"]) {
        if (stage["best"].empty()) continue;
        const Json::Value& drop = stage["best"][0];
        SimulationRequest request;
        request.source = stagetest::sourceOf(stage["stage"].asInt());
        request.sizeTag = drop["size"].asInt();
        request.x = drop["x"].asFloat();
        request.at = drop["at"].asDouble();
        request.limit = 30;
        SimulationOutcome outcome = simulateAttempt(game, request);
        EXPECT_EQ(outcome.error, "");
        EXPECT_EQ(outcome.result, SimulationOutcome::Result::Cleared)
            << "stage " << stage["stage"].asInt() << " --size " << request.sizeTag << " --x " << request.x << " --at "
                                  << request.at << ": " << outcomeJson(outcome);
    }
}

}  // namespace
