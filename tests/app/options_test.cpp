// The command line of pomu-plus and the replay format: sound values are taken,
// bad ones named, and the program answers them with status 2.

#include <gtest/gtest.h>

#include "ProgramOptions.h"
#include "text/HandOver.h"
#include "ProgramRun.h"
#include "ReplayScript.h"

namespace {

// Options take their value either as the next argument or after "=", and the test mixes both forms
// in one command line. The last argument has no option name: it is the link.
TEST(ProgramOptions, ValuesAreReadWithAndWithoutEquals) {
    ParsedOptions p = parseProgramOptions({"--headless", "--size", "720x1280", "--stage=52", "--frames", "600",
                                           "--clock", "1700000123.5", "--screenshot", "10:a.png",
                                           "--screenshot=20:b c.png", "--language", "ja_JP.UTF-8",
                                           "--server", "http://127.0.0.1:9/", "pomu-plus://clear/3+4+12"});
    // The test stops here on a parse error, because the checks below dereference `clock` and would
    // otherwise report only follow-on failures.
    ASSERT_TRUE(p.ok()) << p.error;
    const ProgramOptions& o = p.options;
    EXPECT_TRUE(o.headless);
    EXPECT_EQ(o.width, 720);
    EXPECT_EQ(o.height, 1280);
    EXPECT_EQ(o.stage, 52);
    EXPECT_EQ(o.frames, 600u);
    EXPECT_DOUBLE_EQ(*o.clock, 1700000123.5);
    // A repeated `--screenshot` adds an entry instead of replacing the earlier one. The size is
    // asserted first because the next checks index entry 1.
    ASSERT_EQ(o.screenshots.size(), 2u);
    EXPECT_EQ(o.screenshots[1].frame, 20u);
    // "20:b c.png" splits at the colon into frame 20 and a file name that keeps its space.
    EXPECT_EQ(o.screenshots[1].file, "b c.png");
    EXPECT_EQ(o.language, "ja_JP.UTF-8");
    EXPECT_EQ(o.linkText, "3+4+12");
}

// Leaving the option out and giving "auto" must lead to the same kind; of the values tried here,
// only "software" selects another one.
TEST(ProgramOptions, RendererKindsAreNamed) {
    EXPECT_EQ(parseProgramOptions({}).options.renderer, engine::WindowRenderer::Accelerated);
    EXPECT_EQ(parseProgramOptions({"--renderer=auto"}).options.renderer, engine::WindowRenderer::Accelerated);
    EXPECT_EQ(parseProgramOptions({"--renderer", "software"}).options.renderer, engine::WindowRenderer::Software);
}

TEST(ProgramOptions, BadValuesNameTheOption) {
    struct Case {
        std::vector<std::string> args;
        // A part the error has to contain, not the whole message, so the wording around it may
        // change.
        const char* mentions;
    };
    // Some of these values are sound by themselves and fail only through their company: `--clock`
    // without `--headless`, `--renderer software` together with `--headless`, `--edit` with
    // `--stage`, or a second link. Others fail on one part of the value, such as the zero width in
    // "0x1136" or the letter after the digit in "5a". The percent-encoded control characters in
    // one link count as text that names no stage, while a raw escape byte is refused as a control
    // character.
    const std::vector<Case> cases = {
        {{"--size", "640"}, "--size"},
        {{"--size", "0x1136"}, "--size"},
        {{"--size", "640x99999"}, "--size"},
        {{"--stage", "0"}, "--stage"},
        {{"--stage", "5a"}, "--stage"},
        {{"--frames", "-1"}, "--frames"},
        {{"--frames"}, "needs a value"},
        {{"--headless", "--clock", "yesterday"}, "--clock"},
        {{"--clock", "1700000000"}, "--headless"},
        {{"--renderer", "vulkan"}, "--renderer"},
        {{"--renderer", "gpu"}, "--renderer"},
        {{"--headless", "--renderer", "software"}, "--renderer"},
        {{"--screenshot", "ten:a.png"}, "--screenshot"},
        {{"--screenshot", "10:"}, "--screenshot"},
        {{"--language", "en us"}, "--language"},
        {{"--data-dir="}, "--data-dir"},
        {{"--fullscreen"}, "unknown option"},
        {{"--edit="}, "--edit"},
        {{"--edit", "a.json", "--stage", "5"}, "--edit and --stage"},
        {{"https://example.com/3+4"}, "pomu-plus://"},
        {{"pomu-plus://clear/" + std::string(5000, '1')}, "longer than 4096 bytes"},
        {{"pomu-plus://clear/abc+0+-5"}, "names no stage"},
        {{"pomu-plus://clear/%1b]0;TITLE%07+abc"}, "names no stage"},
        {{std::string("pomu-plus://clear/3\x1b[2J")},
         "is not a hand-over link: a link with control characters"},
        {{"pomu-plus://clear/1", "pomu-plus://clear/2"}, "one link"},
    };
    for (const Case& c : cases) {
        ParsedOptions p = parseProgramOptions(c.args);
        EXPECT_FALSE(p.ok()) << c.args[0];
        EXPECT_NE(p.error.find(c.mentions), std::string::npos) << p.error;
    }
}

TEST(ProgramOptions, LinksCarryTheirLastPathSegment) {
    struct Case {
        const char* link;
        const char* text;
    };
    // The expected texts follow from cutting the link down: "clear/5%2B6/" loses its trailing
    // slash and %2B becomes "+", giving "5+6", and "7?from=web" loses its query. A sequence that
    // is not valid percent-encoding, "%zz", stays as written.
    for (const Case& c : {Case{"pomu-plus://clear/3+4+12", "3+4+12"}, Case{"pomu-plus://3+4", "3+4"},
                          Case{"pomu-plus://clear/5%2B6/", "5+6"}, Case{"pomu-plus://clear/7?from=web", "7"},
                          Case{"pomu-plus://", ""}, Case{"pomu-plus://clear/%zz", "%zz"}}) {
        auto text = handOverTextOfLink(c.link);
        ASSERT_TRUE(text) << c.link;
        EXPECT_EQ(*text, c.text) << c.link;
    }
    // Another scheme yields no text at all, even one that shares its first letters with the right
    // one.
    EXPECT_FALSE(handOverTextOfLink("pomu://clear/3"));
}

// The events are first compared with literal values and then written and read again. Both halves
// are needed: a field that the parser dropped would be missing from both sides of the round trip
// and go unnoticed there.
TEST(ReplayFormat, EveryKindReadsBackAsWritten) {
    const std::string text =
        "{\"frame\":3,\"touch\":\"began\",\"x\":320,\"y\":100.5}\n"
        "\n"
        "{\"frame\":4,\"touch\":\"moved\",\"x\":321,\"y\":120}\n"
        "{\"frame\":4,\"touch\":\"ended\",\"x\":321,\"y\":120}\n"
        "{\"frame\":9,\"key\":\"back\"}\n"
        "{\"frame\":10,\"app\":\"background\"}\n"
        "{\"frame\":10,\"clock\":-61.25}\n"
        "{\"frame\":12,\"app\":\"foreground\"}\n"
        "{\"frame\":12,\"link\":\"3+4+12\"}\n"
        "{\"frame\":13,\"key\":\"left\",\"state\":\"pressed\"}\n"
        "{\"frame\":14,\"key\":\"left\",\"state\":\"released\"}\n"
        "{\"frame\":15,\"button\":\"a\"}\n"
        "{\"frame\":16,\"button\":\"stickright\",\"state\":\"pressed\"}\n"
        "{\"frame\":17,\"key\":\"save\"}\n"
        "{\"frame\":18,\"app\":\"quit\"}\n"
        "{\"frame\":19,\"key\":\"saveas\"}\n"
        "{\"frame\":19,\"text\":\"st\u00e4ge 2.json\"}\n";
    ReplayScript script = parseReplay(text, "r.jsonl");
    ASSERT_TRUE(script.ok()) << script.error;
    // Seventeen lines less the empty one make 16 events. The indices below count events, so they
    // differ from line numbers after the first touch.
    ASSERT_EQ(script.events.size(), 16u);
    EXPECT_EQ(script.events[12].key, engine::KeyCode::Save);
    EXPECT_EQ(script.events[14].key, engine::KeyCode::SaveAs);
    EXPECT_EQ(script.events[15].kind, ReplayEvent::Kind::Text);
    EXPECT_EQ(script.events[15].text, "st\u00e4ge 2.json");
    EXPECT_EQ(script.events[13].kind, ReplayEvent::Kind::Quit);
    // Exact comparison is sound here because 100.5 has an exact float value, as -61.25 below has
    // an exact double value.
    EXPECT_EQ(script.events[0].location, engine::Vec2(320, 100.5f));
    EXPECT_EQ(script.events[2].phase, engine::TouchPhase::Ended);
    EXPECT_EQ(script.events[5].seconds, -61.25);
    EXPECT_EQ(script.events[7].link, "3+4+12");
    struct KeyLine {
        engine::KeyCode key;
        engine::PadButton button;
        ReplayEvent::Press press;
    };
    // A "key" line leaves the button at None, while a "button" line sets both the button and the
    // key it acts as: "a" gives Enter, "stickright" gives Right. Without a "state" the press is a
    // Tap.
    const KeyLine keys[] = {{engine::KeyCode::Back, engine::PadButton::None, ReplayEvent::Press::Tap},
                            {engine::KeyCode::Left, engine::PadButton::None, ReplayEvent::Press::Pressed},
                            {engine::KeyCode::Left, engine::PadButton::None, ReplayEvent::Press::Released},
                            {engine::KeyCode::Enter, engine::PadButton::A, ReplayEvent::Press::Tap},
                            {engine::KeyCode::Right, engine::PadButton::StickRight, ReplayEvent::Press::Pressed}};
    // Positions in `script.events`, matched by index with `keys`: entry 3 is event 10, the line
    // with button "a". An event inserted into the text above shifts these numbers. The save and
    // saveas keys are checked separately above.
    const size_t keyLines[] = {3, 8, 9, 10, 11};
    for (size_t i = 0; i < 5; ++i) {
        const ReplayEvent& e = script.events[keyLines[i]];
        EXPECT_EQ(e.kind, ReplayEvent::Kind::Key) << i;
        EXPECT_EQ(e.key, keys[i].key) << i;
        EXPECT_EQ(e.button, keys[i].button) << i;
        EXPECT_EQ(e.press, keys[i].press) << i;
    }
    // `replayLine` is given no line end of its own here, so the loop adds one to keep one event on
    // each line. The name "again" would appear only in an error message.
    std::string written;
    for (const ReplayEvent& e : script.events) written += replayLine(e) + "\n";
    EXPECT_EQ(parseReplay(written, "again").events, script.events);
}

TEST(ReplayFormat, FaultsNameTheFileAndLine) {
    struct Case {
        const char* second;  // the line after a sound first line
        const char* mentions;
    };
    // Each entry breaks one rule of the format. "[1]" is valid JSON but no object, and a complete
    // object followed by more text counts as not JSON. Frame 1 is a sound number and fails only
    // because the line before it is at frame 2.
    for (const Case& c : {Case{"not json", "not JSON"}, Case{"[1]", "object"},
                          Case{"{\"touch\":\"began\",\"x\":1,\"y\":2}", "frame"},
                          Case{"{\"frame\":-1,\"key\":\"back\"}", "frame"},
                          Case{"{\"frame\":1.5,\"key\":\"back\"}", "frame"},
                          Case{"{\"frame\":5,\"touch\":\"tap\",\"x\":1,\"y\":2}", "touch"},
                          Case{"{\"frame\":5,\"touch\":\"began\",\"x\":\"1\",\"y\":2}", "\"x\""},
                          Case{"{\"frame\":5,\"key\":\"menu\"}", "back"},
                          Case{"{\"frame\":5,\"key\":[\"left\"]}", "\"key\" must be"},
                          Case{"{\"frame\":5,\"button\":\"x\"}", "\"button\" must be"},
                          Case{"{\"frame\":5,\"button\":{}}", "\"button\" must be"},
                          Case{"{\"frame\":5,\"key\":\"left\",\"state\":\"held\"}", "\"state\""},
                          Case{"{\"frame\":5,\"key\":\"left\",\"button\":\"a\"}", "exactly one"},
                          Case{"{\"frame\":5,\"app\":\"sleep\"}", "background"},
                          Case{"{\"frame\":5,\"clock\":\"soon\"}", "clock"},
                          Case{"{\"frame\":5,\"link\":7}", "link"},
                          Case{"{\"frame\":5,\"text\":[\"a\"]}", "\"text\" must be a string"},
                          Case{"{\"frame\":5}", "exactly one"},
                          Case{"{\"frame\":5,\"key\":\"back\",\"app\":\"background\"}", "exactly one"},
                          Case{"{\"frame\":1,\"key\":\"back\"}", "comes after frame 2"},
                          Case{"{\"frame\":5,\"key\":\"back\"} trailing", "not JSON"}}) {
        ReplayScript script = parseReplay(std::string("{\"frame\":2,\"key\":\"back\"}\n") + c.second, "r.jsonl");
        EXPECT_FALSE(script.ok()) << c.second;
        EXPECT_EQ(script.error.rfind("r.jsonl:2: ", 0), 0u) << script.error;
        EXPECT_NE(script.error.find(c.mentions), std::string::npos) << script.error;
        // A fault anywhere discards the whole script, including the event of the sound first line,
        // so a caller cannot play half a replay.
        EXPECT_TRUE(script.events.empty());
    }
}

// Here the built program is run, so exit status and output streams are tested as well as the
// parser: help and version go to standard output with status 0, bad input to standard error with
// status 2.
TEST(ProgramCommandLine, HelpVersionAndBadValuesFromTheProgram) {
    programrun::TempDir dir;
    programrun::RunResult help = programrun::run(programrun::pomuPlus(), {"--help"}, dir);
    EXPECT_EQ(help.status, 0);
    for (const char* option : {"--data-dir", "--settings", "--server", "--language", "--size", "--stage",
                               "--headless", "--renderer", "--sibling-installed", "--frames", "--clock", "--replay", "--record", "--trace",
                               "--screenshot", "--version", "--help", "LINK"})
        EXPECT_NE(help.out.find(option), std::string::npos) << option;

    programrun::RunResult version = programrun::run(programrun::pomuPlus(), {"--version"}, dir);
    EXPECT_EQ(version.status, 0);
    EXPECT_EQ(version.out.rfind("pomu-plus ", 0), 0u);

    std::ofstream(dir / "bad.jsonl") << "{\"frame\":0,\"key\":\"back\"}\n{\"frame\":\"x\"}\n";
    struct Case {
        std::vector<std::string> args;
        const char* mentions;
    };
    // Several of these pass the parser's syntax and fail only once the program touches the file
    // system: a missing replay, a data folder under /proc, where no folder can be made, and a
    // trace in a folder that does not exist.
    for (const Case& c : {Case{{"--size", "big"}, "--size"},
                          Case{{"--headless", "--replay", dir / "missing.jsonl"}, "cannot read"},
                          Case{{"--headless", "--replay", dir / "bad.jsonl"}, "bad.jsonl:2:"},
                          Case{{"--headless", "--settings", dir / "none.json"}, "--settings"},
                          Case{{"--headless", "--server", "ftp://example.com/"}, "--server"},
                          Case{{"--sibling-installed"}, "--sibling-installed needs --headless"},
                          Case{{"--headless", "--data-dir", "/proc/pomu"}, "--data-dir"},
                          Case{{"--headless", "--trace", dir / "no/such/dir/t.jsonl"}, "--trace"}}) {
        programrun::RunResult bad = programrun::run(programrun::pomuPlus(), c.args, dir);
        EXPECT_EQ(bad.status, 2) << c.args.back();
        EXPECT_NE(bad.err.find(c.mentions), std::string::npos) << bad.err;
    }

    // A malformed settings file, or one with a value that must not be used, is
    // named with its line, and the game starts on the defaults: additional
    // stage 2 then comes from the bundled stages.
    struct Settings {
        const char* text;
        const char* where;
    };
    for (const Settings& c : {
             Settings{"{\n  \"serverBaseUrl\": \"http://a/\",,\n}\n", "settings.json:2"},
             Settings{"{\n  \"storeUrl\": \"https://a/\",\n  \"siblingScheme\": \"-\"\n}\n", "settings.json:3"},
             Settings{"{\n  \"serverBaseUrl\": \"http://127.0.0.1:1/\\u0000.example.org/\"\n}\n", "settings.json:2"},
         }) {
        // Opening the stream truncates the file, so each round sees only its own settings.
        std::ofstream(dir / "settings.json") << c.text;
        programrun::RunResult bad = programrun::run(
            programrun::pomuPlus(),
            {"--headless", "--frames", "3", "--stage", "52", "--data-dir", dir / "data", "--settings",
             dir / "settings.json", "--trace", dir / "trace.jsonl"},
            dir);
        // Unlike a bad option value, bad settings do not stop the start: status 0, with the
        // complaint on standard error.
        EXPECT_EQ(bad.status, 0) << bad.err;
        EXPECT_NE(bad.err.find(dir / c.where), std::string::npos) << bad.err;
        const std::vector<Json::Value> requests = programrun::eventsOf(programrun::readTrace(dir / "trace.jsonl"), "http");
        // All rounds share one trace path, so a count of one also requires that each start begins
        // its trace anew. The assertion protects the index below.
        ASSERT_EQ(requests.size(), 1u) << c.text;
        EXPECT_EQ(requests[0]["url"].asString().rfind("file://", 0), 0u) << requests[0]["url"].asString();
    }
}

}  // namespace

TEST(ProgramCommandLine, ALinkPastItsLimitsIsRefusedAndTheSaveIsLeftAsItWas) {
    programrun::TempDir dir;
    const std::string data = dir / "data";
    const std::vector<std::string> start = {"--headless", "--frames", "3", "--data-dir", data};
    // Copies `start` before adding the link, so that every call runs with exactly one link.
    auto startWith = [&](const std::string& link) {
        std::vector<std::string> args = start;
        args.push_back(link);
        return programrun::run(programrun::pomuPlus(), args, dir);
    };
    // This accepted link creates the save; its bytes are the reference for the refused starts that
    // follow.
    ASSERT_EQ(startWith("pomu-plus://clear/1+2+3").status, 0);
    const std::string saved = programrun::readText(data + "/saveData.db");

    // A link of 131 KB (as nine starts of them wiped a save), and one of 1001 stages.
    std::string flood = "pomu-plus://clear/51";
    // Appends "+52", "+53" and so on until the link is at least 131,000 bytes long, far past the
    // 4096-byte limit.
    for (int stage = 52; flood.size() < 131'000; ++stage) flood += "+" + std::to_string(stage);
    std::string many = "pomu-plus://clear/1";
    // Adds 1000 entries to the first one, cycling through stages 1 to 50. They come to 2839 bytes
    // with the prefix, below the byte limit, so only the number of stages can be the reason for
    // the refusal.
    for (int stage = 2; stage <= 1001; ++stage) many += "+" + std::to_string(stage % 50 + 1);
    for (const std::string& link : {flood, many}) {
        const programrun::RunResult run = startWith(link);
        EXPECT_EQ(run.status, 2) << run.err;
        // The match ends before the reason, since the two links are refused for different ones.
        EXPECT_NE(run.err.find("is not a hand-over link: a link "), std::string::npos) << run.err;
        EXPECT_LT(run.err.size(), 1000u) << "the link is shown cut short";
    }
    // Comparing bytes catches any rewrite of the save, even one that would leave the same stages
    // cleared.
    EXPECT_EQ(programrun::readText(data + "/saveData.db"), saved);
    EXPECT_EQ(programrun::clearedStages(data), (std::vector<int>{1, 2, 3}));
}
