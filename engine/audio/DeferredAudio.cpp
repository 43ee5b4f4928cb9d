// An audio engine whose device opens late: until it is opened it keeps the
// state the silent backend keeps (the music asked for, paused or not, the
// volume), then it opens the device and hands that state over. A window opens
// its sound device only once its first frame is shown, so probing the sound
// system (tens of milliseconds, more where there is no sound card) does not
// hold back the first picture.

#include <functional>
#include <utility>

#include "engine/audio/Audio.h"

namespace engine {

namespace {

class DeferredAudio final : public AudioEngine {
public:
    explicit DeferredAudio(std::function<std::unique_ptr<AudioEngine>()> open)
        : open_(std::move(open)), waiting_(createSilentAudio()) {}

    void playMusic(const std::string& path, bool loop) override {
        if (!device_) {
            musicPath_ = path;
            musicLoops_ = loop;
            musicPaused_ = false;
        }
        current().playMusic(path, loop);
    }
    void stopMusic() override {
        if (!device_) musicPath_.clear();
        current().stopMusic();
    }
    void pauseMusic() override {
        if (!device_) musicPaused_ = true;
        current().pauseMusic();
    }
    void resumeMusic() override {
        if (!device_) musicPaused_ = false;
        current().resumeMusic();
    }
    bool isMusicPlaying() const override { return current().isMusicPlaying(); }
    void setMusicVolume(float volume) override { current().setMusicVolume(volume); }
    float musicVolume() const override { return current().musicVolume(); }
    /// Effects asked for before the device opens are not heard (they report as the silent backend does).
    int playEffect(const std::string& path, float pitch, float pan, float gain) override {
        return current().playEffect(path, pitch, pan, gain);
    }

    /// Opens the device once and gives it the volume and the music asked for
    /// so far. The music is opened now, so a file that came after it was asked
    /// for (a page's later data) plays.
    void openDevice() {
        if (device_) return;
        device_ = open_ ? open_() : createSilentAudio();
        device_->setMusicVolume(waiting_->musicVolume());
        if (!musicPath_.empty()) {
            device_->playMusic(musicPath_, musicLoops_);
            if (musicPaused_) device_->pauseMusic();
        }
        waiting_.reset();
    }

private:
    AudioEngine& current() const { return device_ ? *device_ : *waiting_; }

    std::function<std::unique_ptr<AudioEngine>()> open_;
    std::unique_ptr<AudioEngine> waiting_;  // the state until the device opens
    std::unique_ptr<AudioEngine> device_;
    std::string musicPath_;  // the music started and not stopped before the device opened
    bool musicLoops_ = false;
    bool musicPaused_ = false;  // ... and paused since
};

}  // namespace

std::unique_ptr<AudioEngine> createDeferredAudio(std::function<std::unique_ptr<AudioEngine>()> open) {
    return std::make_unique<DeferredAudio>(std::move(open));
}

void openDeferredAudio() {
    if (auto* deferred = dynamic_cast<DeferredAudio*>(&audio())) deferred->openDevice();
}

}  // namespace engine
