// pomu-plus --headless played end to end from replays: a new player's way
// from the title through the tutorial to stage 5, and an additional stage
// downloaded from a real web server. Each replay is made by a scripted player
// that plays the same game in this process; the program must play it to the
// same end (the same game events at the same frames) and leave the same save.

#include <gtest/gtest.h>

#include <fstream>

#include "ProgramRun.h"
#include "ScriptedPlayer.h"

namespace {

using programrun::eventsOf;

constexpr double kClock = 1'700'000'000;

std::string writeReplay(const programrun::TempDir& dir, const PlayedGame& played) {
    const std::string path = dir / "replay.jsonl";
    std::ofstream out(path);
    for (const ReplayEvent& e : played.input) out << replayLine(e) << "\n";
    return path;
}

/// Runs pomu-plus headless on `played`'s replay; returns the trace.
std::vector<Json::Value> replayInProgram(const programrun::TempDir& dir, const PlayedGame& played,
                                         std::vector<std::string> extra) {
    std::ofstream(dir / "settings.json") << "{}\n";
    std::vector<std::string> args = {"--headless", "--frames", std::to_string(played.frames),
                                     "--clock", "1700000000", "--data-dir", dir / "data",
                                     "--settings", dir / "settings.json", "--language", "en",
                                     "--replay", writeReplay(dir, played), "--trace", dir / "trace.jsonl"};
    args.insert(args.end(), extra.begin(), extra.end());
    programrun::RunResult run = programrun::run(programrun::pomuPlus(), args, dir);
    EXPECT_EQ(run.status, 0) << run.err;
    return programrun::readTrace(dir / "trace.jsonl");
}

TEST(HeadlessRun, ANewPlayerClearsTheTutorialAndLandsOnStageFive) {
    PlaySetup setup;
    setup.clock = kClock;
    const PlayedGame played = playTutorialToStageFive(setup);
    ASSERT_EQ(played.error, "");

    programrun::TempDir dir;
    const std::vector<Json::Value> trace = replayInProgram(dir, played, {});
    ASSERT_FALSE(trace.empty());

    std::vector<std::string> layers;
    for (const Json::Value& e : eventsOf(trace, "scene")) layers.push_back(e["layer"].asString());
    EXPECT_EQ(layers, (std::vector<std::string>{"title", "menu", "tutorial", "game"}));

    std::vector<int> clears;
    for (const Json::Value& e : eventsOf(trace, "gameover"))
        if (e["cleared"].asBool()) clears.push_back(e["stage"].asInt());
    EXPECT_EQ(clears, (std::vector<int>{1, 2, 3, 4}));
    const std::vector<Json::Value> attempts = eventsOf(trace, "attempt");
    ASSERT_FALSE(attempts.empty());
    EXPECT_EQ(attempts.back()["stage"].asInt(), 5);

    EXPECT_EQ(programrun::gameEvents(trace), programrun::gameEvents(played.trace));
    EXPECT_EQ(programrun::clearedStages(dir / "data"), (std::vector<int>{1, 2, 3, 4}));
    EXPECT_EQ(programrun::clearedStages(dir / "data"), played.cleared);
    EXPECT_EQ(trace.back()["event"].asString(), "exit");
    EXPECT_EQ(trace.back()["frame"].asUInt64(), played.frames);
}

TEST(HeadlessRun, WithTheSiblingGameInstalledTheGridAsksForTheAdditionalStages) {
    // Stages 46 to 49 cleared; the title is tapped (frame 200 is past its
    // splash) and the menu's stage grid is built.
    struct Case {
        bool installed;
        size_t countRequests;
        int maxStage;
    };
    for (const Case& c : {Case{true, 1, 50 + 4}, Case{false, 0, 50}}) {
        programrun::TempDir dir;
        std::ofstream(dir / "settings.json") << "{}\n";
        programrun::writeTitleTaps(dir / "replay.jsonl");
        std::vector<std::string> args = {"--headless", "--frames", "260", "--data-dir", dir / "data",
                                         "--settings", dir / "settings.json", "--replay", dir / "replay.jsonl",
                                         "--trace", dir / "trace.jsonl", "pomu-plus://clear/46+47+48+49"};
        if (c.installed) args.insert(args.begin(), "--sibling-installed");
        programrun::RunResult run = programrun::run(programrun::pomuPlus(), args, dir);
        ASSERT_EQ(run.status, 0) << run.err;

        const std::vector<Json::Value> trace = programrun::readTrace(dir / "trace.jsonl");
        std::vector<std::string> layers;
        for (const Json::Value& e : eventsOf(trace, "scene")) layers.push_back(e["layer"].asString());
        EXPECT_EQ(layers, (std::vector<std::string>{"title", "menu"}));
        size_t countRequests = 0;
        for (const Json::Value& e : eventsOf(trace, "http"))
            countRequests += e["url"].asString().find("/plus/count.json") != std::string::npos;
        EXPECT_EQ(countRequests, c.countRequests) << c.installed;
        // The additional grid (with the bundled server's 4 stages) records the last stage there is.
        const engine::ValueMap save = engine::readValueMapFile(dir / "data/saveData.db");
        EXPECT_EQ(save.at("maxStage").asInt(), c.maxStage) << c.installed;
    }
}

}  // namespace
