// The sound switch and the bounded retries around the engine's music requests.

#include <gtest/gtest.h>

#include "engine/audio/Audio.h"
#include "services/SoundManager.h"
#include "services/Trace.h"
#include "support/TestGame.h"

namespace {

// An audio engine whose play and stop requests can be told to fail silently,
// the way a device's can, and which remembers what it was asked.
class FlakyAudio : public engine::AudioEngine {
public:
    int playFailures = 0;   // play requests that do nothing before one works
    int stopFailures = 0;   // stop requests that do nothing before one works
    int plays = 0, stops = 0;
    std::string file;
    std::vector<std::string> effects;

    void playMusic(const std::string& path, bool loop) override {
        ++plays;
        if (playFailures > 0) { --playFailures; return; }
        file = path;
        looping = loop;
        playing = true;
    }
    void stopMusic() override {
        ++stops;
        if (stopFailures > 0) { --stopFailures; return; }
        playing = false;
    }
    void pauseMusic() override { playing = false; paused = true; }
    void resumeMusic() override {
        if (paused) playing = true;
        paused = false;
    }
    bool isMusicPlaying() const override { return playing; }
    void setMusicVolume(float v) override { volume = v; }
    float musicVolume() const override { return volume; }
    int playEffect(const std::string& path, float pitch, float pan, float gain) override {
        effects.push_back(path + " " + std::to_string(pitch) + " " + std::to_string(pan) + " " +
                          std::to_string(gain));
        return 1;
    }
    bool playing = false, paused = false, looping = false;
    float volume = 1;
};

FlakyAudio& installFlakyAudio() {
    auto audio = std::make_unique<FlakyAudio>();
    FlakyAudio& ref = *audio;
    engine::setAudio(std::move(audio));
    return ref;
}

}  // namespace

TEST(SoundManager, SwitchedOffStaysSilentThroughAGameAndTheBackground) {
    runGame([](TestGame&) {
        FlakyAudio& audio = installFlakyAudio();
        SoundManager* sound = SoundManager::getInstance();
        sound->playBgm("sound/game_bgm.mp3");
        EXPECT_FALSE(sound->changeSoundState());
        EXPECT_FALSE(audio.playing);

        sound->playBgm("sound/game_bgm.mp3");
        sound->playEffect("sound/clear_effect.mp3");
        sound->pause();
        sound->resume();
        EXPECT_FALSE(audio.playing);
        EXPECT_TRUE(audio.effects.empty());
        EXPECT_EQ(audio.plays, 1);

        // The switch is stored: a new launch reads it back.
        engine::UserDefaults::reset();
        EXPECT_FALSE(SoundManager::getInstance()->getSoundState());
    });
}

TEST(SoundManager, SwitchingOnStartsTheMenuMusicAndEffectsPlayAtUnitPitchAndGain) {
    runGame([](TestGame&) {
        FlakyAudio& audio = installFlakyAudio();
        SoundManager* sound = SoundManager::getInstance();
        sound->preLoad();
        EXPECT_FLOAT_EQ(audio.volume, 0.5f);
        sound->playBgm("sound/game_bgm.mp3");
        sound->changeSoundState();
        EXPECT_TRUE(sound->changeSoundState());
        EXPECT_TRUE(audio.playing);
        EXPECT_TRUE(audio.looping);
        EXPECT_EQ(audio.file, "sound/menu_bgm_loop.mp3");

        sound->pause();
        EXPECT_FALSE(audio.playing);
        sound->resume();
        EXPECT_TRUE(audio.playing);
        sound->playEffect("sound/clear_effect.mp3");
        EXPECT_EQ(audio.effects, std::vector<std::string>{"sound/clear_effect.mp3 1.000000 0.000000 1.000000"});
    });
}

TEST(SoundManager, PlayAndStopRetryAtMostTenTimes) {
    const std::string menu = "sound/menu_bgm_loop.mp3", game = "sound/game_bgm.mp3";
    struct Case {
        int stopFailures, playFailures;
        std::string next;  // what is asked for while the menu music plays
        int plays, stops;
        bool playing;
        std::string playingFile;
    };
    const Case cases[] = {
        {0, 0, menu, 2, 1, true, menu},    // the same file restarts: one stop, one play
        {3, 4, game, 6, 4, true, game},    // 3 failed stops, then 4 failed plays and one that works
        {10, 0, game, 1, 10, true, menu},  // the music never stops: it is left playing
        {0, 10, game, 11, 1, false, menu}, // the new music never starts: 10 attempts
    };
    for (const Case& c : cases) {
        runGame([&](TestGame&) {
            FlakyAudio& audio = installFlakyAudio();
            SoundManager* sound = SoundManager::getInstance();
            sound->playBgm(menu);
            audio.stopFailures = c.stopFailures;
            audio.playFailures = c.playFailures;
            sound->playBgm(c.next);
            SCOPED_TRACE(std::to_string(c.stopFailures) + " failed stops, " +
                         std::to_string(c.playFailures) + " failed plays");
            EXPECT_EQ(audio.plays, c.plays);
            EXPECT_EQ(audio.stops, c.stops);
            EXPECT_EQ(audio.playing, c.playing);
            EXPECT_EQ(audio.file, c.playingFile);
        });
    }
}

TEST(SoundManager, TracesTheRequestsThatReachTheEngine) {
    runGame([](TestGame&) {
        installFlakyAudio();
        std::vector<std::string> events;
        trace::setSink([&](const Json::Value& e) { events.push_back(e["call"].asString() + ":" + e["file"].asString()); });
        SoundManager* sound = SoundManager::getInstance();
        sound->playBgm("sound/game_bgm.mp3");
        sound->pause();
        sound->changeSoundState();  // off: stops
        sound->playEffect("sound/clear_effect.mp3");
        trace::setSink(nullptr);
        EXPECT_EQ(events, (std::vector<std::string>{"playBgm:sound/game_bgm.mp3", "pause:", "stopBgm:"}));
    });
}
