// The shipped stage files: every built-in level file and every bundled
// additional stage reads without a problem, the game builds the balls they
// describe, and no ball hangs in the field without vertical speed.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "stagedoc/StageFile.h"
#include "Verbs.h"
#include "stagedoc/StageDocument.h"
#include "tests/stages/StageList.h"

namespace {

std::string levelPath(int stage) { return stagetest::kResources + "/data/lvl" + std::to_string(stage) + ".csv"; }

// A stage ball with my = −5 has no vertical speed: nothing but a drop could
// ever move it out of the field, so the shipped stages have none (my > −5
// keeps every ball rising until it is hit or knocked down).
void expectEveryBallRises(const StageReading& reading, const std::string& where) {
    for (size_t i = 0; i < reading.balls.size(); ++i)
        EXPECT_GT(reading.balls[i].my, -5) << where << ": ball " << i + 1 << " has no vertical speed";
}

TEST(ShippedStages, EveryFileReadsCleanlyAndEveryBallRises) {
    for (int stage = 1; stage <= 50; ++stage) {
        StageFile file;
        std::string error;
        ASSERT_TRUE(loadStageFile(levelPath(stage), file, error)) << "stage " << stage << ": " << error;
        EXPECT_TRUE(file.reading.ok()) << "stage " << stage << ": " << file.reading.problems.front().message;
        EXPECT_FALSE(stage > 2 && file.reading.balls.empty()) << "stage " << stage << " has no balls";
        expectEveryBallRises(file.reading, "stage " + std::to_string(stage));
    }
    std::vector<std::string> documents = stagetest::bundledDocuments();
    for (size_t n = 0; n < documents.size(); ++n) {
        StageReading reading = readStageDocument(documents[n]);
        EXPECT_TRUE(reading.ok()) << "additional stage " << n + 1;
        EXPECT_FALSE(reading.balls.empty()) << "additional stage " << n + 1;
        expectEveryBallRises(reading, "additional stage " + std::to_string(n + 1));
    }
}

TEST(ShippedStages, TheGameBuildsTheBallsOfEveryLevelFile) {
    std::vector<std::string> paths;
    for (int stage = 1; stage <= 50; ++stage) paths.push_back(levelPath(stage));
    testing::internal::CaptureStdout();
    int status = runCheck(paths);
    std::string problems = testing::internal::GetCapturedStdout();
    EXPECT_EQ(status, 0) << problems;
    EXPECT_EQ(problems, "");
}

}  // namespace
