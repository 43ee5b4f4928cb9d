// The platform layer: the device language, the headless platform's clock and
// the application's run loop with its lifecycle calls.

#include <cstdlib>

#include "engine/platform/Application.h"
#include "engine/platform/Platform.h"
#include "tests/engine/EngineFixture.h"

namespace {

using engine::Language;

// Checks how a language is chosen, how virtual time runs and how an application starts, receives
// events and ends. The language tests first map single codes, then go through the override and the
// environment to the resulting code. The run tests use an application that builds its own headless
// platform and scene while launching, queues two lifecycle events and schedules its own end, so
// the run loop returns by itself. The override, the environment and the current clock belong to
// the whole process, so the tests that change them also put them back or check that they are put
// back.
TEST(Language, LocaleCodesMapByTheirTwoLetterPrefix) {
    // Upper case is accepted, and a region or encoding after the two letters is ignored. The
    // letters must stand alone, though: "jav" begins like Japanese but is Other.
    const std::vector<std::pair<const char*, Language>> cases = {
        {"ja_JP.UTF-8", Language::Japanese}, {"ko", Language::Korean},     {"zh-TW", Language::Chinese},
        {"zh_CN.GB2312", Language::Chinese}, {"fr_CA", Language::French},  {"DE", Language::German},
        {"es_MX.UTF-8", Language::Spanish},  {"en_GB", Language::English}, {"pt_BR", Language::Other},
        {"j", Language::Other},              {"", Language::Other},        {"jav", Language::Other},
    };
    for (const auto& [code, language] : cases) EXPECT_EQ(engine::languageFromCode(code), language) << code;
}

TEST(Language, TheOverrideComesFirstThenTheLocaleVariables) {
    struct Case {
        const char *override, *lcAll, *lcMessages, *lang;
        const char* code;
    };
    // The first filled column decides, from left to right. "C" in LC_ALL therefore gives English
    // even though LANG asks for Japanese.
    const std::vector<Case> cases = {
        {"", "", "", "ja_JP.UTF-8", "ja"},
        {"", "", "ko_KR.UTF-8", "ja_JP.UTF-8", "ko"},
        {"", "zh_CN.UTF-8", "ko_KR.UTF-8", "ja_JP.UTF-8", "zh"},
        {"fr", "zh_CN.UTF-8", "", "", "fr"},
        {"", "C", "", "ja_JP.UTF-8", "en"},
        {"", "POSIX", "", "", "en"},
        {"", "", "", "", "en"},
        {"", "", "", "pt_BR.UTF-8", "en"},  // another language: English texts and code
    };
    // Same order as the values array in the loop, since both are indexed by i.
    const char* names[] = {"LC_ALL", "LC_MESSAGES", "LANG"};
    // Copied into strings because later setenv calls may invalidate the pointers getenv returned.
    std::vector<std::pair<std::string, std::string>> saved;
    for (const char* name : names) saved.emplace_back(name, std::getenv(name) ? std::getenv(name) : "");
    for (const Case& c : cases) {
        const char* values[] = {c.lcAll, c.lcMessages, c.lang};
        for (int i = 0; i < 3; ++i) setenv(names[i], values[i], 1);
        // Set in each round, so the "fr" of one row does not carry over to the next.
        engine::setLanguage(c.override);
        EXPECT_EQ(engine::currentLanguageCode(), c.code) << c.lcAll << "|" << c.lcMessages << "|" << c.lang;
    }
    engine::setLanguage("");
    for (const auto& [name, value] : saved) setenv(name.c_str(), value.c_str(), 1);
}

TEST(HeadlessPlatform, InstallsItsVirtualClockForItsLifetime) {
    engine::Clock* before = &engine::currentClock();
    {
        // Size, rendering off, and the wall clock's start in seconds.
        auto platform = engine::createHeadlessPlatform({{640, 1136}, false, 5000.0});
        engine::VirtualClock* clock = platform->virtualClock();
        ASSERT_NE(clock, nullptr);
        EXPECT_EQ(&engine::currentClock(), clock);
        EXPECT_EQ(engine::currentClock().wallSecondsWhole(), 5000);
        // Moves the virtual clock to 0.5 s; the step back on the next line must leave it there.
        platform->waitForNextFrame(0.5);
        clock->advance(-10);  // never backwards
        EXPECT_DOUBLE_EQ(engine::currentClock().monotonicSeconds(), 0.5);
        clock->shiftWall(-100);  // the wall clock may be set back
        // 5000 at the start + 0.5 waited - 100 shifted.
        EXPECT_DOUBLE_EQ(engine::currentClock().wallSeconds(), 4900.5);
        EXPECT_TRUE(platform->isHeadless());
        EXPECT_EQ(platform->canvas(), nullptr);  // rendering switched off
        EXPECT_TRUE(platform->readFrame().empty());
    }
    // Destroying the platform at the end of the block must bring back the very same clock object.
    EXPECT_EQ(&engine::currentClock(), before);
}

/// An application that starts a scene, records its lifecycle calls and ends
/// after a few frames.
class RecordingApp : public engine::Application {
public:
    std::vector<std::string> calls;
    // When false, launching fails before the director gets a platform or a scene.
    bool launch = true;
    bool applicationDidFinishLaunching() override {
        // The text differs if the application is not yet the current one during this call, which
        // makes the comparison of calls fail.
        calls.push_back(Application::current() == this ? "launched" : "launched without current");
        if (!launch) return false;
        engine::Director& director = engine::Director::instance();
        director.setPlatform(engine::createHeadlessPlatform({{640, 1136}, false}));
        engine::ScenePtr scene = engine::Scene::create();
        // The only thing that ends the loop. The lambda runs after this function has returned,
        // which works because director refers to the singleton and not to a local object.
        scene->scheduleOnce("end", [&director](float) { director.end(); }, 0.1f);
        director.runWithScene(scene);
        // Both events are injected before the loop starts, so their callbacks can only appear
        // after "launched".
        engine::InputEvent event;
        event.kind = engine::InputEvent::Kind::Background;
        director.platform()->injectEvent(event);
        event.kind = engine::InputEvent::Kind::Foreground;
        director.platform()->injectEvent(event);
        return true;
    }
    void applicationDidEnterBackground() override { calls.push_back("background"); }
    void applicationWillEnterForeground() override { calls.push_back("foreground"); }
};

using ApplicationRun = enginetest::DirectorTest;

TEST_F(ApplicationRun, RunsTheDirectorAndPassesOnLifecycleEvents) {
    RecordingApp app;
    EXPECT_EQ(app.run(), 0);
    EXPECT_EQ(app.calls, (std::vector<std::string>{"launched", "background", "foreground"}));
    // The scene ends the director after 0.1 s, which is 6 frames of 1/60 s.
    EXPECT_EQ(director().frameCount(), 6u);
    EXPECT_EQ(engine::Application::current(), nullptr);
}

TEST_F(ApplicationRun, AFailedLaunchDoesNotRunFrames) {
    RecordingApp app;
    app.launch = false;
    EXPECT_EQ(app.run(), 1);
    EXPECT_EQ(director().frameCount(), 0u);
}

}  // namespace
