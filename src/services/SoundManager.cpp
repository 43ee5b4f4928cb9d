/*
 * Plays music and effects through the engine, subject to a sound switch that is read from the
 * stored defaults on each call, so the manager itself holds no state. Starting music first stops
 * what is playing, and both steps are retried because the engine may ignore a request. Calls that
 * reach the engine for playback are also traced.
 */
#include "services/SoundManager.h"

#include "engine/audio/Audio.h"
#include "engine/io/UserDefaults.h"
#include "services/SaveKeys.h"
#include "services/Trace.h"

namespace {

const char* const kSoundKey = savekeys::kPlaySound.name;
const char* const kMenuMusic = "sound/menu_bgm_loop.mp3";
// The engine's play and stop requests may fail silently; they are retried this often.
const int kAttempts = 10;

void traceSound(const char* call, const std::string& file) {
    // Tested first so that no JSON is built when nobody listens.
    if (!trace::enabled()) return;
    Json::Value event;
    event["event"] = "sound";
    event["call"] = call;
    event["file"] = file;
    trace::emit(event);
}

// Asks the engine to stop the music until it reports silence, a bounded number of times.
void stopMusicWithRetries(engine::AudioEngine& audio) {
    // Silence is tested before each stop, so nothing is sent when no music plays.
    for (int attempt = 0; attempt < kAttempts && audio.isMusicPlaying(); ++attempt) audio.stopMusic();
}

}  // namespace

SoundManager* SoundManager::getInstance() {
    thread_local SoundManager manager;
    return &manager;
}

void SoundManager::preLoad() { engine::audio().setMusicVolume(0.5f); }

bool SoundManager::getSoundState() {
    return engine::UserDefaults::instance().getBool(kSoundKey, savekeys::kPlaySound.fallback);
}

bool SoundManager::changeSoundState() {
    engine::UserDefaults& defaults = engine::UserDefaults::instance();
    const bool wasOn = defaults.getBool(kSoundKey, savekeys::kPlaySound.fallback);
    if (wasOn) {
        defaults.setBool(kSoundKey, false);
        stopBgm();
    } else {
        // The switch must be stored before playBgm, which reads it again and would return at once
        // if it were still off.
        defaults.setBool(kSoundKey, true);
        playBgm(kMenuMusic);
    }
    defaults.flush();
    return !wasOn;
}

void SoundManager::playBgm(const std::string& file) {
    if (!getSoundState()) return;
    traceSound("playBgm", file);
    engine::AudioEngine& audio = engine::audio();
    stopMusicWithRetries(audio);
    if (audio.isMusicPlaying()) return;  // it would not stop: leave it playing
    // After ten failed starts it gives up without an error, and the game goes on without music.
    for (int attempt = 0; attempt < kAttempts; ++attempt) {
        audio.playMusic(file, true);
        if (audio.isMusicPlaying()) return;
    }
}

void SoundManager::stopBgm() {
    traceSound("stopBgm", "");
    stopMusicWithRetries(engine::audio());
}

void SoundManager::pause() {
    traceSound("pause", "");
    engine::audio().pauseMusic();
}

void SoundManager::resume() {
    // Music paused before the switch went off must not come back here.
    if (!getSoundState()) return;
    traceSound("resume", "");
    engine::audio().resumeMusic();
}

void SoundManager::playEffect(const std::string& file) {
    if (!getSoundState()) return;
    traceSound("playEffect", file);
    engine::audio().playEffect(file, 1.0f, 0.0f, 1.0f);
}
