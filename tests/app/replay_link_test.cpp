// A replay link handed to the desktop program: an attempt played with the
// keyboard on one data folder, its link taken from that folder's play
// history, then the link given to a start on a fresh data folder, which
// plays the same attempt to the same end and keeps nothing of it; and a link
// handed to a game already running, through its link socket.

#include <gtest/gtest.h>
#include <json/json.h>

#include <fstream>

#include "ProgramRun.h"
#include "RunningGame.h"
#include "services/PlayHistory.h"

namespace {

/// The frames from the size choice to the end of the trace's only attempt, and whether it cleared.
std::pair<int, bool> attemptFrames(const std::vector<Json::Value>& trace) {
    const auto attempts = programrun::eventsOf(trace, "attempt"), ends = programrun::eventsOf(trace, "gameover");
    if (attempts.size() != 1 || ends.size() != 1) return {-1, false};
    return {ends[0]["frame"].asInt() - attempts[0]["frame"].asInt(), ends[0]["cleared"].asBool()};
}

}  // namespace

TEST(ReplayLink, ALinkOnAFreshDataFolderPlaysTheSameAttempt) {
    programrun::TempDir dir;
    // Stage 41's clear by the keyboard: the largest ball, the aim moved to x 376, dropped.
    std::ofstream input(dir / "in.jsonl");
    input << R"({"frame":5,"key":"down"})" "\n" R"({"frame":6,"key":"down"})" "\n" R"({"frame":7,"key":"down"})" "\n"
          << R"({"frame":11,"key":"enter"})" "\n" R"({"frame":122,"key":"right","state":"pressed"})" "\n"
          << R"({"frame":131,"key":"right","state":"released"})" "\n" R"({"frame":131,"key":"enter"})" "\n";
    input.close();
    programrun::RunResult played = programrun::run(
        programrun::pomuPlus(),
        {"--headless", "--frames", "400", "--stage", "41", "--data-dir", dir / "played", "--replay", dir / "in.jsonl",
         "--trace", dir / "played.jsonl"},
        dir);
    ASSERT_EQ(played.status, 0) << played.err;
    const std::pair<int, bool> first = attemptFrames(programrun::readTrace(dir / "played.jsonl"));
    ASSERT_TRUE(first.second) << "the keyboard's attempt clears";

    Json::Value history;
    std::ifstream kept(dir / "played/playHistory.json");
    ASSERT_TRUE(kept) << "the attempt is kept";
    kept >> history;
    ASSERT_EQ(history["attempts"].size(), 1u);
    const Json::Value& entry = history["attempts"][0];
    EXPECT_EQ(entry["stage"].asInt(), 41);
    EXPECT_EQ(entry["end"].asString(), "cleared");
    ReplayLink link{41, "", entry["size"].asInt(), entry["x"].asFloat(), uint64_t(std::llround(entry["at"].asDouble() * 60)),
                    entry["hash"].asString().substr(0, 8), {}};
    const std::string text = replayLinkText(link);

    programrun::RunResult replayed = programrun::run(
        programrun::pomuPlus(),
        {"--headless", "--frames", "500", "--data-dir", dir / "fresh", "--trace", dir / "fresh.jsonl", text}, dir);
    ASSERT_EQ(replayed.status, 0) << replayed.err;
    EXPECT_EQ(attemptFrames(programrun::readTrace(dir / "fresh.jsonl")), first) << text;
    EXPECT_FALSE(std::filesystem::exists(dir / "fresh/playHistory.json")) << "a replay is no attempt of the player's";
    EXPECT_TRUE(programrun::clearedStages(dir / "fresh").empty());

    // A malformed replay link is refused with its reason, and nothing is made of it.
    programrun::RunResult refused = programrun::run(
        programrun::pomuPlus(), {"--headless", "--frames", "5", "--data-dir", dir / "refused", "pomu-plus://replay/41_9"},
        dir);
    EXPECT_NE(refused.status, 0);
    EXPECT_NE(refused.err.find("a replay link that names no attempt"), std::string::npos) << refused.err;
}

TEST(ReplayLink, ALinkOpenedWhileTheGameRunsIsPlayedByThatGame) {
    RuntimeFolder runtime;
    programrun::TempDir dir;
    const std::string data = dir / "data";
    programrun::BackgroundProgram game(programrun::pomuPlus(), {"--headless", "--data-dir", data}, dir);
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    ASSERT_FALSE(socketOnceListening(runtime, game, deadline).empty()) << programrun::readText(dir / "background.err");

    programrun::RunResult second = programrun::run(
        programrun::pomuPlus(), {"--headless", "--data-dir", data, "pomu-plus://replay/41_2_376_120_2a6a488d"}, dir);
    EXPECT_EQ(second.status, 0) << second.err;
    EXPECT_NE(second.err.find("already running"), std::string::npos) << second.err;

    // The running game takes it at its next frame and plays it.
    const std::string taken = "a link plays an attempt at stage 41 again";
    while (programrun::readText(dir / "background.err").find(taken) == std::string::npos && game.running() &&
           std::chrono::steady_clock::now() < deadline)
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    EXPECT_NE(programrun::readText(dir / "background.err").find(taken), std::string::npos);
    EXPECT_TRUE(game.running());
}
