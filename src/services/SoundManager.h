#pragma once
// Background music and effects through the engine's audio, honouring the
// player's sound switch (stored setting "isPlaySound", default on).

#include <string>

class SoundManager {
public:
    /// The calling thread's sound manager.
    static SoundManager* getInstance();

    /// Sets the music volume to 0.5 (once at start-up).
    void preLoad();
    /// The sound switch.
    bool getSoundState();
    /// Toggles the switch: off stops the music, on starts the menu music.
    /// Returns the new state.
    bool changeSoundState();
    /// Restarts the music with `file`, looped (only when the switch is on).
    void playBgm(const std::string& file);
    /// Stops the music.
    void stopBgm();
    /// Pauses the music, whatever the switch.
    void pause();
    /// Resumes the music, only when the switch is on.
    void resume();
    /// Plays an effect once (only when the switch is on).
    void playEffect(const std::string& file);
};
