// The log: formatted lines of any length reach the sinks of the thread that
// wrote them; outside text is escaped and cut before it becomes a line.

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

TEST(Log, OutsideTextKeepsUtf8AndEscapesControlsAndBrokenBytes) {
    struct Case {
        std::string bytes, shown;
    };
    const Case cases[] = {
        {"plain [1,2] ステージ 🎈", "plain [1,2] ステージ 🎈"},
        {"\x1b[2J\r\n\t\x7f", "\\x1b[2J\\x0d\\x0a\\x09\\x7f"},
        {std::string("a\0b", 3), "a\\x00b"},
        {"\xc2\x9b" "1m \xc2\xa0", "\\xc2\\x9b1m \xc2\xa0"},     // C1 CSI escaped, no-break space kept
        {"\xc0\xaf \xed\xa0\x80", "\\xc0\\xaf \\xed\\xa0\\x80"},  // overlong, surrogate
        {"\xf4\x90\x80\x80", "\\xf4\\x90\\x80\\x80"},          // above U+10FFFF
        {"cut \xe3\x82", "cut \\xe3\\x82"},                          // a sequence cut short
    };
    for (const Case& c : cases) EXPECT_EQ(engine::escapeControlBytes(c.bytes), c.shown) << c.shown;

    EXPECT_EQ(engine::logExcerpt("[]", 512), "[] (2 bytes)");
    EXPECT_EQ(engine::logExcerpt(std::string(3000, 'x'), 4), "xxxx... (3000 bytes)");
}

}  // namespace
