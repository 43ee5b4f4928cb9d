// Music and effects: the silent backend and the SDL2_mixer one (on SDL's dummy
// audio driver) report the same truthful music state; the mixer falls back to
// silence when no device opens; a deferred engine hands what was asked before
// its device opened over to it (a music file that came later plays then);
// each thread has its own engine.

#include <gtest/gtest.h>

#include <SDL.h>

#include <filesystem>
#include <functional>
#include <thread>
#include <vector>

#include "engine/audio/Audio.h"
#include "engine/base/Log.h"
#include "engine/io/FileUtils.h"

namespace pomutest {
namespace {

// Relative names, found through the search path that the fixture sets to the resource folder.
const char* kMusic = "sound/menu_bgm_loop.mp3";
const char* kOtherMusic = "sound/game_bgm.mp3";
const char* kEffect = "sound/clear_effect.mp3";

// Gives the audio tests the game's resources and a record of the log lines, and undoes the global
// changes afterwards.
class AudioTest : public ::testing::Test {
protected:
    void SetUp() override {
        engine::FileUtils::instance().setSearchPaths({std::string(POMU_RESOURCE_DIR) + "/"});
        // The sink holds a pointer to this fixture, so it has to be removed before the fixture is
        // destroyed.
        sink_ = engine::addLogSink([this](const std::string& line) { log_.push_back(line); });
    }
    void TearDown() override {
        engine::removeLogSink(sink_);
        // The driver name lives in the environment of the whole process; overwriting it keeps one
        // test's choice from reaching the next.
        SDL_setenv("SDL_AUDIODRIVER", "", 1);
    }
    // Matches part of a line, so a test need not know the full wording.
    bool logged(const std::string& text) const {
        for (auto& line : log_)
            if (line.find(text) != std::string::npos) return true;
        return false;
    }
    std::vector<std::string> log_;
    int sink_ = 0;
};

// Holds a factory rather than an engine, so that the test can choose the SDL driver before the
// engine is built.
struct Backend {
    const char* name;
    std::function<std::unique_ptr<engine::AudioEngine>()> make;
};

// The backend's name stands for it in test names and failure messages.
void PrintTo(const Backend& b, std::ostream* os) { *os << b.name; }

// Runs the same checks on every backend, so callers can rely on one behaviour whichever engine
// they get.
class MusicState : public AudioTest, public ::testing::WithParamInterface<Backend> {};

// Walks one engine through play, pause, resume and stop, and asks after each step whether music is
// playing.
TEST_P(MusicState, IsReportedTruthfully) {
    // Must come before the engine is made, because the mixer backend tries to open its device
    // while it is being created.
    SDL_setenv("SDL_AUDIODRIVER", "dummy", 1);
    auto audio = GetParam().make();
    EXPECT_FALSE(audio->isMusicPlaying());
    audio->playMusic(kMusic, true);
    EXPECT_TRUE(audio->isMusicPlaying());
    audio->pauseMusic();
    EXPECT_FALSE(audio->isMusicPlaying());
    audio->resumeMusic();
    EXPECT_TRUE(audio->isMusicPlaying());
    audio->playMusic(kOtherMusic, true);
    EXPECT_TRUE(audio->isMusicPlaying());
    audio->stopMusic();
    EXPECT_FALSE(audio->isMusicPlaying());
    audio->resumeMusic();  // nothing to resume after a stop
    EXPECT_FALSE(audio->isMusicPlaying());
    audio->playMusic(kMusic, false);
    EXPECT_TRUE(audio->isMusicPlaying());
    // Asking for a missing file ends the music that was playing, and the resume below must not
    // bring the earlier track back.
    audio->playMusic("sound/no-such-music.mp3", true);
    EXPECT_FALSE(audio->isMusicPlaying());
    audio->resumeMusic();
    EXPECT_FALSE(audio->isMusicPlaying());

    audio->setMusicVolume(0.5f);
    EXPECT_FLOAT_EQ(audio->musicVolume(), 0.5f);
    // Volumes outside 0 to 1 are clamped to the nearer end: 3 becomes 1 and -1 becomes 0.
    audio->setMusicVolume(3);
    EXPECT_FLOAT_EQ(audio->musicVolume(), 1.0f);
    audio->setMusicVolume(-1);
    EXPECT_FLOAT_EQ(audio->musicVolume(), 0.0f);

    // A started effect returns a non-zero number; 0 means that nothing was started, as with the
    // missing file below.
    EXPECT_NE(audio->playEffect(kEffect, 1, 0, 1), 0);
    EXPECT_NE(audio->playEffect(kEffect, 1.5f, -1, 0.2f), 0);
    EXPECT_EQ(audio->playEffect("sound/no-such-effect.mp3", 1, 0, 1), 0);
}

// The deferred engine is never opened in this test, so its row checks the answers it gives while
// it still has no device.
INSTANTIATE_TEST_SUITE_P(Audio, MusicState,
                         ::testing::Values(Backend{"silent", engine::createSilentAudio},
                                           Backend{"mixer", engine::createMixerAudio},
                                           Backend{"deferred", [] { return engine::createDeferredAudio(engine::createMixerAudio); }}),
                         [](const auto& info) { return std::string(info.param.name); });

// SDL knows no driver of this name, so opening the device fails; the factory must still return a
// usable engine and log the fallback.
TEST_F(AudioTest, MixerWithoutADeviceFallsBackToSilence) {
    SDL_setenv("SDL_AUDIODRIVER", "no-such-driver", 1);
    auto audio = engine::createMixerAudio();
    ASSERT_NE(audio, nullptr);
    EXPECT_TRUE(logged("staying silent"));
    audio->playMusic(kMusic, true);
    EXPECT_TRUE(audio->isMusicPlaying());  // the silent backend still tells the truth
}

// Each case asks for something before the device opens, opens it, and then checks that music,
// pause and volume carried over.
TEST_F(AudioTest, DeferredEngineHandsItsStateToTheDeviceOnceOpened) {
    SDL_setenv("SDL_AUDIODRIVER", "dummy", 1);
    // A file that comes after it was asked for (a page's later data).
    const std::filesystem::path late = std::filesystem::path(::testing::TempDir()) / "audio-late";
    // Clears what an interrupted run may have left, so the late file really is missing at first.
    std::filesystem::remove_all(late);
    enum Step { Play, PlayMissing, PlayLate, Arrive, Pause, Stop };
    struct Case {
        const char* name;
        std::vector<Step> before;  // asked before the device opens
        // Whether music plays right after the opening, and whether it plays once resumed. Paused
        // music gives false, then true; stopped music gives false twice, as there is nothing left
        // to resume.
        bool playsAfterOpen, playsAfterResume;
    };
    const Case cases[] = {
        {"playing", {Play}, true, true},
        {"paused", {Play, Pause}, false, true},
        {"stopped", {Play, Stop}, false, false},
        {"missing file", {PlayMissing}, false, false},
        {"file that came later", {PlayLate, Arrive}, true, true},
        {"file that came later, paused", {PlayLate, Pause, Arrive}, false, true},
        {"nothing", {}, false, false},
    };
    for (const Case& c : cases) {
        int opened = 0;
        // Installed as this thread's engine because the opening call takes no argument and works
        // on the installed one. The factory holds a reference to the counter, so the engine has to
        // go before the iteration ends.
        engine::setAudio(engine::createDeferredAudio([&opened] {
            ++opened;
            return engine::createMixerAudio();
        }));
        // The same reference is used before and after the opening, so the deferred engine must
        // stay in place and not be swapped for the mixer.
        engine::AudioEngine& audio = engine::audio();
        audio.setMusicVolume(0.3f);
        for (Step step : c.before) {
            if (step == Play) audio.playMusic(kMusic, true);
            if (step == PlayMissing) audio.playMusic("sound/no-such-music.mp3", true);
            if (step == PlayLate) audio.playMusic("sound/late-music.mp3", true);
            // Puts a copy of real music under the late name and makes its folder searchable. Two
            // cases do this with the same file, hence the overwriting.
            if (step == Arrive) {
                std::filesystem::create_directories(late / "sound");
                std::filesystem::copy_file(engine::FileUtils::instance().fullPath(kMusic), late / "sound/late-music.mp3",
                                           std::filesystem::copy_options::overwrite_existing);
                engine::FileUtils::instance().addSearchPath(late.string() + "/");
            }
            if (step == Pause) audio.pauseMusic();
            if (step == Stop) audio.stopMusic();
        }
        // Neither playing nor setting the volume may open the device early.
        EXPECT_EQ(opened, 0) << c.name;
        engine::openDeferredAudio();
        engine::openDeferredAudio();  // once only
        EXPECT_EQ(opened, 1) << c.name;
        EXPECT_FLOAT_EQ(audio.musicVolume(), 0.3f) << c.name;
        EXPECT_EQ(audio.isMusicPlaying(), c.playsAfterOpen) << c.name;
        audio.resumeMusic();
        EXPECT_EQ(audio.isMusicPlaying(), c.playsAfterResume) << c.name;
        engine::setAudio(nullptr);  // the mixer's device goes before the next case opens it
        // The late file stays on disk between cases; taking its folder out of the search path
        // makes it missing again for the next one.
        engine::FileUtils::instance().setSearchPaths({std::string(POMU_RESOURCE_DIR) + "/"});
    }
    std::filesystem::remove_all(late);
    engine::openDeferredAudio();  // a plain engine: nothing to open
}

// Music started on one thread must not show up in the engine of another, and an installed engine
// is the one handed out until it is replaced.
TEST_F(AudioTest, EachThreadHasItsOwnEngineSilentByDefault) {
    engine::audio().stopMusic();
    EXPECT_FALSE(engine::audio().isMusicPlaying());
    std::thread other([] {
        // Sets the search path on the new thread itself instead of relying on the one the fixture
        // set on the main thread.
        engine::FileUtils::instance().setSearchPaths({std::string(POMU_RESOURCE_DIR) + "/"});
        engine::audio().playMusic(kMusic, true);
        EXPECT_TRUE(engine::audio().isMusicPlaying());
    });
    // Joining first makes sure the other thread has already played its music when this thread's
    // engine is checked.
    other.join();
    EXPECT_FALSE(engine::audio().isMusicPlaying());

    auto installed = engine::createSilentAudio();
    // Taken before the move, which leaves the owning pointer empty; it serves for comparing
    // addresses and dangles once the engine is replaced below.
    engine::AudioEngine* raw = installed.get();
    engine::setAudio(std::move(installed));
    EXPECT_EQ(&engine::audio(), raw);
    engine::setAudio(nullptr);  // back to a fresh silent engine
    EXPECT_NE(&engine::audio(), nullptr);
}

}  // namespace
}  // namespace pomutest
