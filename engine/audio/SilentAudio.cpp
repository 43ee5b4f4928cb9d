// The silent backend: plays nothing, but keeps the state a real device would
// report, so headless runs see the same music state as the window.

#include "engine/audio/Audio.h"
#include "engine/io/FileUtils.h"

namespace engine {

namespace {

class SilentAudio final : public AudioEngine {
public:
    void playMusic(const std::string& path, bool) override {
        // A file that exists counts as playable; a missing one does not play.
        loaded_ = FileUtils::instance().exists(path);
        playing_ = loaded_;
    }
    void stopMusic() override { loaded_ = playing_ = false; }
    void pauseMusic() override { playing_ = false; }
    void resumeMusic() override { playing_ = loaded_; }
    bool isMusicPlaying() const override { return playing_; }
    void setMusicVolume(float volume) override { volume_ = volume < 0 ? 0 : volume > 1 ? 1 : volume; }
    float musicVolume() const override { return volume_; }
    int playEffect(const std::string& path, float, float, float) override {
        return FileUtils::instance().exists(path) ? ++lastEffect_ : 0;
    }

private:
    bool loaded_ = false;   // music started and not stopped
    bool playing_ = false;  // ... and not paused
    float volume_ = 1;
    int lastEffect_ = 0;
};

}  // namespace

std::unique_ptr<AudioEngine> createSilentAudio() { return std::make_unique<SilentAudio>(); }

}  // namespace engine
