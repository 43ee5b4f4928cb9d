// XML property lists: what the engine writes reads back the same and reads in
// Python's plistlib; what plistlib wrote reads correctly; bad input is an
// error that names the line.

#include <cstdio>

#include "engine/io/FileUtils.h"
#include "engine/io/PropertyList.h"
#include "tests/engine/EngineFixture.h"

namespace {

using engine::Value;
using engine::ValueMap;
using engine::ValueVector;

// The macro is a string literal set by the build. The trailing slash lets a test append a bare
// file name.
const std::string kFixtures = std::string(POMU_TEST_FIXTURES) + "/engine/io/";

// One map shared by the round trip and the Python test, whose expected output spells out these
// values, so a change here has to be made there too. It covers the edges between types: 9000000000
// does not fit in 32 bits, 3.0 could be mistaken for an integer, and the empty string, array and
// map could be mistaken for missing values.
ValueMap sample() {
    return ValueMap{
        {"count", Value(42)},
        {"big", Value(9000000000LL)},
        {"ratio", Value(0.1)},
        {"whole", Value(3.0)},
        {"on", Value(true)},
        {"off", Value(false)},
        {"title", Value("Pomu <plus> & \"friends\"")},
        {"japanese", Value("ぽむ")},
        {"empty", Value("")},
        {"stages", Value(ValueVector{Value(1), Value("two"), Value(ValueVector{}), Value(ValueMap{})})},
        {"nested", Value(ValueMap{{"inner", Value(ValueMap{{"depth", Value(2)}})}})},
    };
}

TEST(PropertyList, WhatIsWrittenReadsBackTheSame) {
    enginetest::TempDir dir;
    ASSERT_TRUE(engine::writeValueMapFile(sample(), dir.path + "sample.plist"));
    engine::PlistReadResult result = engine::readPropertyListFile(dir.path + "sample.plist");
    ASSERT_TRUE(result.ok()) << result.error;
    EXPECT_EQ(result.value, Value(sample()));  // types included: 3.0 stays a real, 42 an integer

    std::string text = engine::FileUtils::instance().readText(dir.path + "sample.plist");
    // rfind with position 0 can match at the start of the text alone, so this is a "starts with"
    // check for the exact header.
    EXPECT_EQ(text.rfind("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<!DOCTYPE plist PUBLIC \"-//Apple//DTD "
                         "PLIST 1.0//EN\" \"http://www.apple.com/DTDs/PropertyList-1.0.dtd\">\n<plist version=\"1.0\">",
                         0),
              0u);
    EXPECT_NE(text.find("<key>whole</key>"), std::string::npos);
    // The searched text stops after the ampersand, so the test does not fix how the quotes in the
    // title are written.
    EXPECT_NE(text.find("&lt;plus&gt; &amp;"), std::string::npos);
}

TEST(PropertyList, PythonsPlistlibReadsWhatTheEngineWrites) {
    const char* python = "/usr/bin/python3";
    // The interpreter is optional: without it the test is skipped and does not fail.
    if (access(python, X_OK) != 0) GTEST_SKIP() << "no " << python;
    enginetest::TempDir dir;
    ASSERT_TRUE(engine::writeValueMapFile(sample(), dir.path + "sample.plist"));
    // The script stands in single quotes for the shell and so must not contain any itself. The
    // file's path follows as sys.argv[1].
    std::string command = std::string(python) +
                          " -c 'import plistlib,sys; d=plistlib.load(open(sys.argv[1],\"rb\")); "
                          "print(d[\"count\"], d[\"big\"], d[\"ratio\"], d[\"whole\"], d[\"on\"], d[\"title\"], "
                          "d[\"stages\"], d[\"nested\"][\"inner\"][\"depth\"], repr(d[\"empty\"]))' " +
                          dir.path + "sample.plist";
    FILE* pipe = popen(command.c_str(), "r");
    ASSERT_NE(pipe, nullptr);
    char buffer[512] = {};
    // One byte of the buffer is held back, and the count from fread gives the string its length,
    // so nothing depends on a terminator.
    size_t n = fread(buffer, 1, sizeof buffer - 1, pipe);
    // pclose returns the exit status of the command, so an exception in Python fails here even if
    // some output came first.
    EXPECT_EQ(pclose(pipe), 0);
    // Python's own formatting shows the types: 3.0 printed as 3 would mean the real was written as
    // an integer, and repr makes the empty string visible as ''.
    EXPECT_EQ(std::string(buffer, n), "42 9000000000 0.1 3.0 True Pomu <plus> & \"friends\" [1, 'two', [], {}] 2 ''\n");
}

TEST(PropertyList, CharactersXmlCannotHoldAreLeftOutOfTheWrittenText) {
    struct Case {
        std::string written, read;
    };
    // The first text needs an explicit length, since a plain literal would end at the NUL. Single
    // characters are dropped, not whole sequences: of "\x1b[1m" the escape byte goes and "[1m"
    // stays.
    const Case cases[] = {
        {std::string("a\0b", 3), "ab"},
        {"\x01\x08\x0b\x0c\x1b[1m\x1f", "[1m"},
        {"tab\tand\nline", "tab\tand\nline"},
        {"\x7f\xc2\x85", "\x7f\xc2\x85"},              // DEL and NEL are allowed
        {"\xef\xbf\xbe\xef\xbf\xbf\xef\xbf\xbd", "\xef\xbf\xbd"},  // U+FFFE, U+FFFF go; U+FFFD stays
        {"\xff\xfe x \xc3", " x "},                     // bytes that are no UTF-8
        {"\xc0\xaf\xed\xa0\x80", ""},                   // an overlong '/', a surrogate
        {"ぽむ\xf0\x9f\x8e\x88", "ぽむ\xf0\x9f\x8e\x88"},
    };
    for (const Case& c : cases) {
        // The text is used as key and as value because both have to be filtered. The "key" prefix
        // keeps the key from becoming empty where all characters are dropped, as with the overlong
        // slash and the surrogate.
        const std::string text = engine::formatPropertyList(Value(ValueMap{{"key" + c.written, Value(c.written)}}));
        engine::PlistReadResult result = engine::parsePropertyList(text);
        ASSERT_TRUE(result.ok()) << result.error;
        EXPECT_EQ(result.value, Value(ValueMap{{"key" + c.read, Value(c.read)}})) << text;
        // The cast matters where char is signed: bytes from 0x80 up, as in the Japanese text,
        // would be negative and fail the comparison with 0x20.
        for (char byte : text) EXPECT_TRUE(byte == '\t' || byte == '\n' || static_cast<unsigned char>(byte) >= 0x20) << text;
    }
    // Keys that lose characters take their place by what is written, once each,
    // so writing what was read gives the same text again.
    const std::string text = engine::formatPropertyList(
        Value(ValueMap{{"a\x01z", Value(1)}, {"ab", Value(2)}, {"b", Value(3)}, {"b\x02", Value(4)}}));
    engine::PlistReadResult read = engine::parsePropertyList(text);
    ASSERT_TRUE(read.ok()) << read.error;
    // "a\x01z" sorts before "ab" as given, but is written as "az", which belongs after it. "b" and
    // "b\x02" both become "b", and the value 3 of the key that lost nothing is the one kept.
    EXPECT_EQ(read.value, Value(ValueMap{{"ab", Value(2)}, {"az", Value(1)}, {"b", Value(3)}}));
    // Fails if entries were written in the order of the unfiltered keys, because the map read back
    // is sorted by the filtered ones.
    EXPECT_EQ(engine::formatPropertyList(read.value), text);
}

TEST(PropertyList, AFileWrittenByPlistlibReadsCorrectly) {
    engine::PlistReadResult result = engine::readPropertyListFile(kFixtures + "written_by_plistlib.plist");
    ASSERT_TRUE(result.ok()) << result.error;
    const ValueMap& map = result.value.asMap();
    EXPECT_EQ(map.at("count"), Value(42));
    EXPECT_EQ(map.at("negative"), Value(-7));
    EXPECT_EQ(map.at("big"), Value(9000000000LL));
    EXPECT_EQ(map.at("ratio"), Value(0.25));
    EXPECT_EQ(map.at("on"), Value(true));
    EXPECT_EQ(map.at("off"), Value(false));
    EXPECT_EQ(map.at("title").asString(), "Pomu <plus> & \"friends\"");
    EXPECT_EQ(map.at("japanese").asString(), "ぽむ");
    EXPECT_EQ(map.at("empty"), Value(""));
    // The array mixes an integer, a string, a real and nested containers, so elements have to keep
    // their own types and order.
    EXPECT_EQ(map.at("stages"),
              Value(ValueVector{Value(1), Value("two"), Value(3.5), Value(ValueVector{Value(true)}), Value(ValueMap{})}));
    EXPECT_EQ(map.at("nested").asMap().at("inner").asMap().at("names"), Value(ValueVector{Value("a"), Value("b")}));
    // The shorthand reader returns the map without an error text; the equal size shows that it
    // took in the same entries.
    EXPECT_EQ(engine::readValueMapFile(kFixtures + "written_by_plistlib.plist").size(), map.size());
    EXPECT_TRUE(engine::readValueVectorFile(kFixtures + "written_by_plistlib.plist").empty());  // not an array
}

TEST(PropertyList, BadInputIsAnErrorNamingTheLine) {
    const std::string head = "<?xml version=\"1.0\"?>\n<plist version=\"1.0\">\n";
    struct Case {
        const char* body;
        const char* message;
    };
    const std::vector<Case> cases = {
        {"<dict>\n<key>a</key>\n<string>x\n</dict></plist>", "line 5"},  // unclosed element
        {"<dict>\n<key>a</key>\n<integer>12x</integer>\n</dict></plist>", "line 5: not an integer \"12x\""},
        {"<dict>\n<key>a</key>\n<integer>99999999999999999999</integer>\n</dict></plist>", "line 5: integer out of range"},
        {"<array>\n<real>fast</real>\n</array></plist>", "line 4: not a number \"fast\""},
        {"<dict>\n<key>a</key>\n</dict></plist>", "line 4: key \"a\" has no value"},
        {"<dict>\n<string>a</string>\n<true/>\n</dict></plist>", "line 4: expected <key>, found <string>"},
        {"<array>\n<color/>\n</array></plist>", "line 4: unknown element <color>"},
        {"</plist>", "line 2: empty property list"},
    };
    for (const Case& c : cases) {
        engine::PlistReadResult result = engine::parsePropertyList(head + c.body);
        EXPECT_FALSE(result.ok()) << c.body;
        EXPECT_NE(result.error.find(c.message), std::string::npos) << result.error;
        EXPECT_TRUE(result.value.isNull());
    }
    // A well-formed document with the wrong root is refused too: a bare <dict> needs its <plist>
    // around it.
    EXPECT_NE(engine::parsePropertyList("<dict/>").error.find("expected <plist>"), std::string::npos);
    EXPECT_EQ(engine::readPropertyListFile("/no/such/file.plist").error, "file not found");
    // The shorthand reader has no place for an error, so a missing file gives an empty map.
    EXPECT_TRUE(engine::readValueMapFile("/no/such/file.plist").empty());
}

TEST(PropertyList, TheSkippingReadingLeavesOutOnlyTheElementsItCannotRead) {
    const std::string text =
        "<?xml version=\"1.0\"?>\n<plist version=\"1.0\">\n<dict>\n"
        "<key>point</key><integer>40.0</integer>\n"          // line 4
        "<key>stages</key><array><integer>1</integer><integer>2x</integer><integer>3</integer>\n"
        "<color/></array>\n"                                // line 6
        "<string>stray</string>\n"                            // line 7
        "<key>inner</key><dict><key>a</key><real>fast</real><key>b</key><true/></dict>\n"
        "<key>maxStage</key><integer>60</integer>\n"
        "<key>last</key>\n"                                   // line 10
        "</dict></plist>";
    // The same text has to fail in the default reading, or the skipping one below would prove
    // nothing.
    engine::PlistReadResult strict = engine::parsePropertyList(text);
    EXPECT_FALSE(strict.ok());

    engine::PlistReadResult read = engine::parsePropertyList(text, engine::PlistReading::SkipBadElements);
    ASSERT_TRUE(read.ok()) << read.error;
    // A bad value takes its key with it, so "point" and "a" are absent, not null. A bad array
    // element closes the gap: 3 was the third element and is now the second. The containers around
    // the bad elements are kept.
    EXPECT_EQ(read.value, Value(ValueMap{{"stages", Value(ValueVector{Value(1), Value(3)})},
                                         {"inner", Value(ValueMap{{"b", Value(true)}})},
                                         {"maxStage", Value(60)}}));
    // The notes come in document order. A bad value of a map is introduced by its key, while an
    // array element or a stray element has just its line.
    EXPECT_EQ(read.skipped, (std::vector<std::string>{
                                "key \"point\", line 4: not an integer \"40.0\"",
                                "line 5: not an integer \"2x\"",
                                "line 6: unknown element <color>",
                                "line 7: expected <key>, found <string>",
                                "key \"a\", line 8: not a number \"fast\"",
                                "key \"last\", line 10: key \"last\" has no value",
                            }));

    // What is not well-formed, or has no readable root, still fails whole.
    for (const char* bad : {"<plist><dict><key>a</key>", "<plist><integer>x</integer></plist>", "<dict/>"}) {
        // Three ways to have nothing to return: an element left open, a root that is itself the
        // bad element, and a root that is not <plist>.
        engine::PlistReadResult result = engine::parsePropertyList(bad, engine::PlistReading::SkipBadElements);
        EXPECT_FALSE(result.ok()) << bad;
        EXPECT_TRUE(result.value.isNull()) << bad;
    }
}

}  // namespace
