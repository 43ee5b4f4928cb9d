// One simulated attempt: the same outcome on any thread and on repeated runs,
// and the JSON line it prints.

#include "screens/game/StageSimulation.h"

#include <gtest/gtest.h>

#include <thread>

#include "stagedoc/LevelFile.h"

namespace {

SimulationRequest request(float x, double at) {
    SimulationRequest r;
    r.source.kind = StageSource::Kind::LevelText;
    r.source.text = formatLevelText({{5, 0, 0, 0, 5}, {4, 2, 1, 1, 5}, {6, 1, -1, 2, 5}});
    r.sizeTag = 2;
    r.x = x;
    r.at = at;
    r.limit = 30;
    return r;
}

SimulationOutcome simulate(const SimulationRequest& r) {
    HeadlessGameOptions options;
    options.resourceDir = POMU_RESOURCE_DIR;
    HeadlessGame game(options);
    SimulationOutcome first = simulateAttempt(game, r);
    SimulationOutcome again = simulateAttempt(game, r);  // the same game, opened afresh
    EXPECT_EQ(again.frames, first.frames);
    EXPECT_EQ(again.result, first.result);
    return first;
}

// Everything a game keeps is per thread: games on two threads at once play
// exactly as a game alone does.
TEST(StageSimulation, SameOutcomeOnEveryThread) {
    const SimulationRequest cases[] = {request(320, 0.8), request(150, 1.5)};
    for (const SimulationRequest& r : cases) {
        SimulationOutcome alone = simulate(r);
        ASSERT_TRUE(alone.error.empty()) << alone.error;
        SimulationOutcome a, b;
        std::thread ta([&] { a = simulate(r); });
        std::thread tb([&] { b = simulate(r); });
        ta.join();
        tb.join();
        for (const SimulationOutcome* o : {&a, &b}) {
            EXPECT_EQ(o->result, alone.result);
            EXPECT_EQ(o->reason, alone.reason);
            EXPECT_EQ(o->frames, alone.frames);
        }
    }
}

TEST(StageSimulation, OutcomeJson) {
    struct Case {
        SimulationOutcome outcome;
        const char* json;
    } cases[] = {
        {{SimulationOutcome::Result::Cleared, AttemptEnd::None, 381, 6.35, ""},
         R"({"result":"cleared","reason":null,"frames":381,"seconds":6.35})"},
        {{SimulationOutcome::Result::Lost, AttemptEnd::Top, 60, 1, ""},
         R"({"result":"lost","reason":"top","frames":60,"seconds":1})"},
        {{SimulationOutcome::Result::Lost, AttemptEnd::Countdown, 7, 7 / 60.0, ""},
         R"({"result":"lost","reason":"countdown","frames":7,"seconds":0.1167})"},
        {{SimulationOutcome::Result::Lost, AttemptEnd::Missed, 130, 130 / 60.0, ""},
         R"({"result":"lost","reason":"missed","frames":130,"seconds":2.1667})"},
        {{SimulationOutcome::Result::Undecided, AttemptEnd::None, 7200, 120, ""},
         R"({"result":"undecided","reason":null,"frames":7200,"seconds":120})"},
    };
    for (const Case& c : cases) EXPECT_EQ(outcomeJson(c.outcome), c.json);
}

}  // namespace

namespace {

// A level text played earlier on the same game does not stand in for the
// packed stage of the same number later.
TEST(StageSimulation, BuiltinStageReadsThePackedFileAfterALevelText) {
    HeadlessGameOptions options;
    options.resourceDir = std::string(POMU_TEST_FIXTURES) + "/game";  // data/lvl5.csv: one rising ball
    HeadlessGame game(options);
    SimulationRequest builtin;
    builtin.source.kind = StageSource::Kind::Builtin;
    builtin.source.stage = 5;
    builtin.sizeTag = 1;
    builtin.x = 80;
    builtin.at = 0.5;
    SimulationOutcome packed = simulateAttempt(game, builtin);
    EXPECT_EQ(packed.reason, AttemptEnd::Top);
    SimulationOutcome text = simulateAttempt(game, request(320, 0.8));  // plays as stage 5 too
    ASSERT_NE(text.frames, packed.frames);
    SimulationOutcome again = simulateAttempt(game, builtin);
    EXPECT_EQ(again.reason, packed.reason);
    EXPECT_EQ(again.frames, packed.frames);
}

}  // namespace
