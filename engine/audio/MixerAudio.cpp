// The SDL2_mixer backend: one looping music stream and one-shot effects on
// mixer channels. SDL2_mixer is reached when the device is opened (on the
// desktop the library, with its codecs and synthesiser libraries, is loaded
// then) and let go again when the device cannot be opened.

#include <SDL.h>

#include <algorithm>
#include <atomic>
#include <map>
#include <memory>

#include "engine/audio/Audio.h"
#include "engine/audio/MixerLibrary.h"
#include "engine/base/Log.h"
#include "engine/base/SdlError.h"
#include "engine/io/FileUtils.h"

namespace engine {

namespace {

// The mixer is one device per process: only one engine may hold it.
std::atomic<bool> mixerInUse{false};

class MixerAudio final : public AudioEngine {
public:
    explicit MixerAudio(std::unique_ptr<MixerLibrary> mixer) : mix_(std::move(mixer)) {}
    ~MixerAudio() override {
        mix_->haltMusic();
        mix_->haltChannel(-1);
        if (music_) mix_->freeMusic(music_);
        for (auto& [path, chunk] : effects_)
            if (chunk) mix_->freeEffect(chunk);
        mix_->closeAudio();
        mix_->quit();
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
        mixerInUse = false;
    }

    void playMusic(const std::string& path, bool loop) override {
        std::string full = FileUtils::instance().fullPath(path);
        if (full != musicPath_) {
            // The last music stays loaded, so restarting the same file costs nothing.
            mix_->haltMusic();
            if (music_) mix_->freeMusic(music_);
            music_ = full.empty() ? nullptr : mix_->loadMusic(full.c_str());
            musicPath_ = music_ ? full : "";
            if (!music_) {
                logLine("Audio: cannot open music \"%s\": %s", path.c_str(), full.empty() ? "not found" : sdlErrorText().c_str());
                return;
            }
        }
        if (mix_->playMusic(music_, loop ? -1 : 1) != 0) logLine("Audio: cannot play \"%s\": %s", path.c_str(), sdlErrorText().c_str());
    }
    void stopMusic() override { mix_->haltMusic(); }
    void pauseMusic() override { mix_->pauseMusic(); }
    void resumeMusic() override { mix_->resumeMusic(); }
    bool isMusicPlaying() const override { return mix_->playingMusic() && !mix_->pausedMusic(); }
    void setMusicVolume(float volume) override {
        volume_ = std::clamp(volume, 0.0f, 1.0f);
        mix_->volumeMusic(int(volume_ * MIX_MAX_VOLUME));
    }
    float musicVolume() const override { return volume_; }

    int playEffect(const std::string& path, float pitch, float pan, float gain) override {
        Mix_Chunk* chunk = effect(path);
        if (!chunk) return 0;
        if (pitch != 1 && !pitchNoted_) {
            pitchNoted_ = true;
            logDebug("Audio: effects play at their recorded pitch (pitch %.2f ignored)", pitch);
        }
        int channel = mix_->playChannel(-1, chunk, 0);
        if (channel < 0) return 0;
        // Gain per channel, so one effect can sound at several gains at once.
        mix_->channelVolume(channel, int(std::clamp(gain, 0.0f, 1.0f) * MIX_MAX_VOLUME));
        pan = std::clamp(pan, -1.0f, 1.0f);
        Uint8 left = Uint8(255 * std::min(1.0f, 1 - pan)), right = Uint8(255 * std::min(1.0f, 1 + pan));
        mix_->setPanning(channel, left, right);
        return channel + 1;
    }

private:
    /// The effect's samples, loaded once per path (nullptr when unreadable, also cached).
    Mix_Chunk* effect(const std::string& path) {
        auto it = effects_.find(path);
        if (it != effects_.end()) return it->second;
        std::string full = FileUtils::instance().fullPath(path);
        Mix_Chunk* chunk = full.empty() ? nullptr : mix_->loadEffect(full.c_str());
        if (!chunk) logLine("Audio: cannot open effect \"%s\": %s", path.c_str(), full.empty() ? "not found" : sdlErrorText().c_str());
        effects_[path] = chunk;
        return chunk;
    }

    std::unique_ptr<MixerLibrary> mix_;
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
    std::unique_ptr<MixerLibrary> mixer = loadMixerLibrary();
    if (!mixer->error.empty()) {
        logLine("Audio: cannot load SDL2_mixer (%s), staying silent", mixer->error.c_str());
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
        mixerInUse = false;
        return createSilentAudio();
    }
    mixer->init(MIX_INIT_MP3 | MIX_INIT_OGG);
    if (mixer->openAudio(44100, MIX_DEFAULT_FORMAT, 2, 1024) != 0) {
        logLine("Audio: cannot open the audio device (%s), staying silent", sdlErrorText().c_str());
        mixer->quit();
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
        mixerInUse = false;
        return createSilentAudio();  // the library goes with `mixer`
    }
    return std::make_unique<MixerAudio>(std::move(mixer));
}

}  // namespace engine
