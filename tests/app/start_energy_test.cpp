// The energy a player finds on starting pomu-plus: the points regenerated
// while the game was closed are credited whatever the first screen is, and
// the time stamps keep working past the 32-bit limit of 2038.

#include <gtest/gtest.h>

#include "ProgramRun.h"

namespace {

struct StartCase {
    const char* name;
    std::vector<std::string> firstScreen;  // extra options choosing the first scene
    long long clock;                       // the wall clock at start
    int expected;                          // points after start-up
};

}  // namespace

TEST(StartEnergy, TheTimeAwayIsCreditedBeforeTheFirstScreenShowsTheGauge) {
    constexpr long long kToday = 1'700'000'000, kPast2038 = 2'200'000'000;
    // 20 points, 1500 s away: 50 points regenerated. A screen with the gauge
    // adds its first showing's point on top.
    const StartCase cases[] = {
        {"title", {}, kToday, 70},
        {"stage 7", {"--stage", "7"}, kToday, 71},
        {"tutorial stage 2", {"--stage", "2"}, kToday, 71},
        {"title after 2038", {}, kPast2038, 70},
        {"stage 7 after 2038", {"--stage", "7"}, kPast2038, 71},
    };
    for (const StartCase& c : cases) {
        programrun::TempDir dir;
        std::filesystem::create_directories(dir.path / "data");
        engine::ValueMap save{{"dataStage", engine::ValueVector{1, 2, 3, 4, 5, 6}},
                              {"dataHistory", engine::ValueVector{}},
                              {"point", 20},
                              {"time", engine::Value(c.clock - 1500)}};
        ASSERT_TRUE(engine::writeValueMapFile(save, dir / "data/saveData.db"));
        std::ofstream(dir / "settings.json") << "{}\n";
        std::vector<std::string> args = {"--headless", "--frames", "3", "--clock", std::to_string(c.clock),
                                         "--data-dir", dir / "data", "--settings", dir / "settings.json"};
        args.insert(args.end(), c.firstScreen.begin(), c.firstScreen.end());
        programrun::RunResult run = programrun::run(programrun::pomuPlus(), args, dir);
        ASSERT_EQ(run.status, 0) << c.name << ": " << run.err;

        engine::ValueMap after = engine::readValueMapFile(dir / "data/saveData.db");
        EXPECT_EQ(after["point"].asInteger(), c.expected) << c.name;
        EXPECT_EQ(after["time"].asInteger(), c.clock) << c.name;  // stamped with now, in full
    }
}
