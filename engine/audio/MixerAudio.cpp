// The SDL2_mixer backend: one looping music stream and one-shot effects on
// mixer channels.

#include <SDL.h>
#include <SDL_mixer.h>

#include <algorithm>
#include <atomic>
#include <map>

#include "engine/audio/Audio.h"
#include "engine/base/Log.h"
#include "engine/base/SdlError.h"
#include "engine/io/FileUtils.h"

namespace engine {

namespace {

// The mixer is one device per process: only one engine may hold it.
std::atomic<bool> mixerInUse{false};

class MixerAudio final : public AudioEngine {
public:
    ~MixerAudio() override {
        Mix_HaltMusic();
        Mix_HaltChannel(-1);
        if (music_) Mix_FreeMusic(music_);
        for (auto& [path, chunk] : effects_)
            if (chunk) Mix_FreeChunk(chunk);
        Mix_CloseAudio();
        Mix_Quit();
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
        mixerInUse = false;
    }

    void playMusic(const std::string& path, bool loop) override {
        std::string full = FileUtils::instance().fullPath(path);
        if (full != musicPath_) {
            // The last music stays loaded, so restarting the same file costs nothing.
            Mix_HaltMusic();
            if (music_) Mix_FreeMusic(music_);
            music_ = full.empty() ? nullptr : Mix_LoadMUS(full.c_str());
            musicPath_ = music_ ? full : "";
            if (!music_) {
                logLine("Audio: cannot open music \"%s\": %s", path.c_str(), full.empty() ? "not found" : sdlErrorText().c_str());
                return;
            }
        }
        if (Mix_PlayMusic(music_, loop ? -1 : 1) != 0) logLine("Audio: cannot play \"%s\": %s", path.c_str(), sdlErrorText().c_str());
    }
    void stopMusic() override { Mix_HaltMusic(); }
    void pauseMusic() override { Mix_PauseMusic(); }
    void resumeMusic() override { Mix_ResumeMusic(); }
    bool isMusicPlaying() const override { return Mix_PlayingMusic() && !Mix_PausedMusic(); }
    void setMusicVolume(float volume) override {
        volume_ = std::clamp(volume, 0.0f, 1.0f);
        Mix_VolumeMusic(int(volume_ * MIX_MAX_VOLUME));
    }
    float musicVolume() const override { return volume_; }

    int playEffect(const std::string& path, float pitch, float pan, float gain) override {
        Mix_Chunk* chunk = effect(path);
        if (!chunk) return 0;
        if (pitch != 1 && !pitchNoted_) {
            pitchNoted_ = true;
            logLine("Audio: effects play at their recorded pitch (pitch %.2f ignored)", pitch);
        }
        int channel = Mix_PlayChannel(-1, chunk, 0);
        if (channel < 0) return 0;
        // Gain per channel, so one effect can sound at several gains at once.
        Mix_Volume(channel, int(std::clamp(gain, 0.0f, 1.0f) * MIX_MAX_VOLUME));
        pan = std::clamp(pan, -1.0f, 1.0f);
        Uint8 left = Uint8(255 * std::min(1.0f, 1 - pan)), right = Uint8(255 * std::min(1.0f, 1 + pan));
        Mix_SetPanning(channel, left, right);
        return channel + 1;
    }

private:
    /// The effect's samples, loaded once per path (nullptr when unreadable, also cached).
    Mix_Chunk* effect(const std::string& path) {
        auto it = effects_.find(path);
        if (it != effects_.end()) return it->second;
        std::string full = FileUtils::instance().fullPath(path);
        Mix_Chunk* chunk = full.empty() ? nullptr : Mix_LoadWAV(full.c_str());
        if (!chunk) logLine("Audio: cannot open effect \"%s\": %s", path.c_str(), full.empty() ? "not found" : sdlErrorText().c_str());
        effects_[path] = chunk;
        return chunk;
    }

    Mix_Music* music_ = nullptr;
    std::string musicPath_;
    std::map<std::string, Mix_Chunk*> effects_;
    float volume_ = 1;
    bool pitchNoted_ = false;
};

}  // namespace

std::unique_ptr<AudioEngine> createMixerAudio() {
    if (mixerInUse.exchange(true)) {
        logLine("Audio: the audio device is already in use, staying silent");
        return createSilentAudio();
    }
    if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) {
        logLine("Audio: no audio device (%s), staying silent", sdlErrorText().c_str());
        mixerInUse = false;
        return createSilentAudio();
    }
    Mix_Init(MIX_INIT_MP3 | MIX_INIT_OGG);
    if (Mix_OpenAudio(44100, MIX_DEFAULT_FORMAT, 2, 1024) != 0) {
        logLine("Audio: cannot open the audio device (%s), staying silent", sdlErrorText().c_str());
        Mix_Quit();
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
        mixerInUse = false;
        return createSilentAudio();
    }
    return std::make_unique<MixerAudio>();
}

}  // namespace engine
