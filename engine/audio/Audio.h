#pragma once
// Background music and one-shot effects. Two backends: SDL2_mixer for real
// sound and a silent one for headless runs, which still reports truthfully
// whether music plays (a playable file was started and not stopped or paused).

#include <functional>
#include <memory>
#include <string>

namespace engine {

class AudioEngine {
public:
    virtual ~AudioEngine() = default;
    /// Starts a music file (search paths apply), looping when asked; a file that
    /// cannot be opened does not play. Restarts from the beginning if it plays.
    virtual void playMusic(const std::string& path, bool loop) = 0;
    /// Stops the music.
    virtual void stopMusic() = 0;
    virtual void pauseMusic() = 0;
    virtual void resumeMusic() = 0;
    /// True while music is playing (not paused, not stopped).
    virtual bool isMusicPlaying() const = 0;
    /// Music volume 0..1.
    virtual void setMusicVolume(float volume) = 0;
    virtual float musicVolume() const = 0;
    /// Plays an effect once; pitch 1 = as recorded, pan −1..1, gain 0..1.
    /// Returns an id (0 when it could not play).
    virtual int playEffect(const std::string& path, float pitch, float pan, float gain) = 0;
};

/// The SDL2_mixer backend; falls back to the silent one when no audio device opens.
std::unique_ptr<AudioEngine> createMixerAudio();
/// The silent backend.
std::unique_ptr<AudioEngine> createSilentAudio();
/// An engine that behaves as the silent backend until openDeferredAudio, which
/// opens the device `open` makes and hands it the volume and the music asked
/// for so far (paused if it was paused). Effects asked for before are not heard.
std::unique_ptr<AudioEngine> createDeferredAudio(std::function<std::unique_ptr<AudioEngine>()> open);
/// Opens the device of the calling thread's engine when it is a deferred one
/// that has not opened yet; does nothing otherwise.
void openDeferredAudio();

/// The calling thread's audio engine (silent until a platform installs another).
AudioEngine& audio();
/// Installs the audio engine for the calling thread.
void setAudio(std::unique_ptr<AudioEngine> engine);

}  // namespace engine
