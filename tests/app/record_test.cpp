// What pomu-plus writes besides the game: the recorded input, screenshots, and
// where --stage and hand-over links take it.

#include <gtest/gtest.h>

#include <fstream>

#include "ProgramRun.h"
#include "ReplayScript.h"

namespace {

// A final newline gives no extra empty line, so texts that differ in that alone compare equal; an
// empty text gives no lines.
std::vector<std::string> lines(const std::string& text) {
    std::vector<std::string> out;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);) out.push_back(line);
    return out;
}

// Sets no kind: a touch relies on the default kind of ReplayEvent, unlike the helpers below, which
// go through plain().
ReplayEvent touchAt(uint64_t frame, engine::TouchPhase phase, float x, float y) {
    ReplayEvent e;
    e.frame = frame;
    e.phase = phase;
    e.location = {x, y};
    return e;
}

ReplayEvent plain(uint64_t frame, ReplayEvent::Kind kind) {
    ReplayEvent e;
    e.frame = frame;
    e.kind = kind;
    return e;
}

ReplayEvent typed(uint64_t frame, const std::string& text) {
    ReplayEvent e = plain(frame, ReplayEvent::Kind::Text);
    e.text = text;
    return e;
}

ReplayEvent backKey(uint64_t frame) {
    ReplayEvent e = plain(frame, ReplayEvent::Kind::Key);
    e.key = engine::KeyCode::Back;
    return e;
}

// The recorder has to give back the text that replayLine() wrote, so anything lost or altered
// between reading, delivery and writing fails here.
TEST(Record, TheDeliveredInputIsWrittenInTheReplayFormat) {
    programrun::TempDir dir;
    // The x of 321.5 and the ä check that fractions and text beyond ASCII survive. The back key is
    // last because it ends the game, and nothing after it would be delivered.
    const std::vector<ReplayEvent> input = {
        touchAt(130, engine::TouchPhase::Began, 320, 400), touchAt(131, engine::TouchPhase::Moved, 321.5f, 410),
        touchAt(132, engine::TouchPhase::Ended, 321.5f, 410), plain(150, ReplayEvent::Kind::Background),
        plain(160, ReplayEvent::Kind::Foreground), typed(170, "st\u00e4ge.json"), backKey(200)};
    std::ofstream replay(dir / "in.jsonl");
    for (const ReplayEvent& e : input) replay << replayLine(e) << "\n";
    // Without this, lines could still sit in the stream's buffer when the program reads the file.
    replay.close();

    programrun::RunResult run =
        programrun::run(programrun::pomuPlus(),
                        {"--headless", "--frames", "400", "--data-dir", dir / "data", "--replay", dir / "in.jsonl",
                         "--record", dir / "out.jsonl", "--trace", dir / "trace.jsonl"},
                        dir);
    ASSERT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(lines(programrun::readText(dir / "out.jsonl")), lines(programrun::readText(dir / "in.jsonl")));
    // The back key on the menu ended the game in the frame it arrived.
    const auto trace = programrun::readTrace(dir / "trace.jsonl");
    EXPECT_EQ(trace.back()["event"].asString(), "exit");
    // The key came in frame 200, so the exit is at 201, one past it, instead of at the 400 asked
    // for.
    EXPECT_EQ(trace.back()["frame"].asInt(), 201);

    // A run that starts at another time says so first, for its replay.
    run = programrun::run(programrun::pomuPlus(),
                          {"--headless", "--frames", "2", "--clock", "1700000100", "--data-dir", dir / "data",
                           "--record", dir / "clock.jsonl"},
                          dir);
    ASSERT_EQ(run.status, 0) << run.err;
    // The first run, without --clock, recorded no such event. Here it holds 100, a distance from
    // the usual start, and not the 1700000100 of the command line.
    ReplayScript recorded = parseReplay(programrun::readText(dir / "clock.jsonl"), "clock.jsonl");
    ASSERT_TRUE(recorded.ok()) << recorded.error;
    ASSERT_EQ(recorded.events.size(), 1u);
    EXPECT_EQ(recorded.events[0].kind, ReplayEvent::Kind::Clock);
    EXPECT_EQ(recorded.events[0].frame, 0u);
    EXPECT_DOUBLE_EQ(recorded.events[0].seconds, 100);
}

TEST(Record, KeyboardOrGamepadAlonePlaysAStageToAClearAndIsRecordedAsPlayed) {
    // Stage 41: the arrows (or the d-pad) bring the focus to the largest ball,
    // Enter (or A) takes it, the right arrow (or the stick) held for nine
    // frames moves the aim from the middle to x 376, Enter (or A) drops.
    const std::vector<std::string> keyboard = {
        R"({"frame":5,"key":"down"})", R"({"frame":6,"key":"down"})", R"({"frame":7,"key":"down"})",
        R"({"frame":11,"key":"enter"})", R"({"frame":122,"key":"right","state":"pressed"})",
        R"({"frame":131,"key":"right","state":"released"})", R"({"frame":131,"key":"enter"})"};
    // The same frames as on the keyboard, so one expected result serves both. In frame 131 the
    // release stands before the drop in both lists, so the aim is let go first.
    const std::vector<std::string> gamepad = {
        R"({"button":"dpdown","frame":5})", R"({"button":"dpdown","frame":6})",
        R"({"button":"dpdown","frame":7})", R"({"button":"a","frame":11})",
        R"({"button":"stickright","frame":122,"state":"pressed"})",
        R"({"button":"stickright","frame":131,"state":"released"})", R"({"button":"a","frame":131})"};
    // (Lines as the recorder writes them: members in name order.)
    for (const auto& input : {keyboard, gamepad}) {
        SCOPED_TRACE(input.front());
        programrun::TempDir dir;
        std::ofstream replay(dir / "in.jsonl");
        for (const std::string& line : input) replay << line << "\n";
        replay.close();
        programrun::RunResult run = programrun::run(
            programrun::pomuPlus(),
            {"--headless", "--frames", "300", "--stage", "41", "--data-dir", dir / "data", "--replay", dir / "in.jsonl",
             "--record", dir / "out.jsonl", "--trace", dir / "trace.jsonl"},
            dir);
        ASSERT_EQ(run.status, 0) << run.err;
        EXPECT_EQ(lines(programrun::readText(dir / "out.jsonl")), input);
        // Keeps the events that tell how the game went, in trace order. Comparing the whole list
        // also fails on a second attempt or drop. asInt() cuts the fraction off x, so 376.9 would
        // read as 376 too.
        std::vector<std::string> seen;
        for (const Json::Value& event : programrun::readTrace(dir / "trace.jsonl")) {
            const std::string name = event["event"].asString();
            if (name == "attempt") seen.push_back("attempt size " + event["size"].asString());
            if (name == "drop") seen.push_back("drop at " + std::to_string(event["x"].asInt()));
            if (name == "gameover") seen.push_back(event["cleared"].asBool() ? "cleared" : "lost");
        }
        EXPECT_EQ(seen, (std::vector<std::string>{"attempt size 2", "drop at 376", "cleared"}));
    }
}

/// Width and height from a PNG's header (0 × 0 when it is not one).
std::pair<uint32_t, uint32_t> pngSize(const std::string& path) {
    const std::string bytes = programrun::readText(path);
    // A PNG starts with 8 signature bytes, "PNG" at offset 1 among them, then the length and type
    // of its first chunk, 4 bytes each. Width and height follow at 16 and 20, so 24 bytes are
    // needed.
    if (bytes.size() < 24 || bytes.compare(1, 3, "PNG") != 0) return {0, 0};
    // PNG numbers are big-endian: the bytes 0, 0, 1, 64 are 256 + 64 = 320. The cast to uint8_t
    // comes first because a signed char from 0x80 up would spread its sign over the higher bytes.
    auto word = [&](size_t at) {
        return uint32_t(uint8_t(bytes[at])) << 24 | uint32_t(uint8_t(bytes[at + 1])) << 16 |
               uint32_t(uint8_t(bytes[at + 2])) << 8 | uint32_t(uint8_t(bytes[at + 3]));
    };
    return {word(16), word(20)};
}

// 130 frames are numbered 0 to 129, so the pictures ask for the first frame, the last and one that
// is not reached. That last request does not fail the run: it exits with 0, writes no picture and
// says so on stderr.
TEST(Screenshots, FramesAreSavedHeadlessAtTheFrameSize) {
    programrun::TempDir dir;
    programrun::RunResult run = programrun::run(
        programrun::pomuPlus(),
        {"--headless", "--size", "320x480", "--frames", "130", "--data-dir", dir / "data", "--screenshot",
         "0:" + dir / "first.png", "--screenshot", "129:" + dir / "last.png", "--screenshot",
         "500:" + dir / "never.png"},
        dir);
    ASSERT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(pngSize(dir / "first.png"), std::make_pair(320u, 480u));
    EXPECT_EQ(pngSize(dir / "last.png"), std::make_pair(320u, 480u));
    EXPECT_FALSE(std::filesystem::exists(dir / "never.png"));
    EXPECT_NE(run.err.find("before the screenshot of frame 500"), std::string::npos) << run.err;
}

TEST(StartAndHandOver, StagesOpenOnTheirLayerAndLinksRecordTheirStages) {
    struct Case {
        const char* stage;
        const char* layer;
    };
    for (const Case& c : {Case{"3", "tutorial"}, Case{"7", "game"}, Case{"53", "game"}}) {
        programrun::TempDir dir;
        // The link arrives while the row's stage is open. It must leave that layer in place, so
        // the trace holds just the scene of the start, and record 7 and 8 as cleared. The data
        // folder is new for each row, so nothing else may be in the list.
        std::ofstream(dir / "in.jsonl") << "{\"frame\":5,\"link\":\"7+8\"}\n";
        programrun::RunResult run = programrun::run(
            programrun::pomuPlus(),
            {"--headless", "--frames", "10", "--stage", c.stage, "--data-dir", dir / "data", "--replay",
             dir / "in.jsonl", "--trace", dir / "trace.jsonl"},
            dir);
        ASSERT_EQ(run.status, 0) << run.err;
        const auto scenes = programrun::eventsOf(programrun::readTrace(dir / "trace.jsonl"), "scene");
        ASSERT_EQ(scenes.size(), 1u) << c.stage;
        EXPECT_EQ(scenes[0]["layer"].asString(), c.layer) << c.stage;
        EXPECT_EQ(programrun::clearedStages(dir / "data"), (std::vector<int>{7, 8})) << c.stage;
    }
}

}  // namespace
