// The log: formatted lines of any length reach the sinks of the thread that
// wrote them.

#include <thread>

#include "engine/base/Log.h"
#include "tests/engine/EngineFixture.h"

namespace {

TEST(Log, SinksGetFormattedLinesOfAnyLength) {
    enginetest::LogCapture log;
    engine::logLine("frame %d of %s", 3, "play");
    std::string longText(3000, 'z');
    engine::logLine("long %s!", longText.c_str());
    engine::logText("as it stands %d");
    ASSERT_EQ(log.lines.size(), 3u);
    EXPECT_EQ(log.lines[0], "frame 3 of play");
    EXPECT_EQ(log.lines[1], "long " + longText + "!");
    EXPECT_EQ(log.lines[2], "as it stands %d");
}

TEST(Log, SinksOnlyHearTheirOwnThreadAndStopWhenRemoved) {
    enginetest::LogCapture log;
    std::thread other([] {
        engine::setLogToStderr(false);
        engine::logLine("from another thread");
    });
    other.join();
    std::vector<std::string> second;
    int id = engine::addLogSink([&](const std::string& line) { second.push_back(line); });
    engine::logLine("both");
    engine::removeLogSink(id);
    engine::logLine("first only");
    EXPECT_EQ(log.lines, (std::vector<std::string>{"both", "first only"}));
    EXPECT_EQ(second, std::vector<std::string>{"both"});
}

}  // namespace
