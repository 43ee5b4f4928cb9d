#pragma once
// Private to the SDL2_mixer backend: the SDL2_mixer functions it calls. The
// build picks how they are reached: dlopen/ opens the shared library when the
// sound device opens (the desktop: a start-up without sound loads none of it),
// linked/ takes the functions linked into the program (a web page, which has
// no libraries to open).

#include <SDL_mixer.h>

#include <memory>
#include <string>

namespace engine {

/// Every function the backend calls: X(member, SDL2_mixer name).
#define POMU_MIXER_FUNCTIONS(X)                                                                              \
    X(init, Mix_Init) X(quit, Mix_Quit) X(openAudio, Mix_OpenAudio) X(closeAudio, Mix_CloseAudio)            \
    X(loadMusic, Mix_LoadMUS) X(freeMusic, Mix_FreeMusic) X(playMusic, Mix_PlayMusic)                        \
    X(haltMusic, Mix_HaltMusic) X(pauseMusic, Mix_PauseMusic) X(resumeMusic, Mix_ResumeMusic)                \
    X(pausedMusic, Mix_PausedMusic) X(playingMusic, Mix_PlayingMusic) X(volumeMusic, Mix_VolumeMusic)        \
    X(loadEffect, Mix_LoadWAV) X(freeEffect, Mix_FreeChunk) X(playChannel, Mix_PlayChannel)                  \
    X(haltChannel, Mix_HaltChannel) X(channelVolume, Mix_Volume) X(setPanning, Mix_SetPanning)

struct MixerLibrary {
#define POMU_MIXER_MEMBER(member, name) decltype(&name) member = nullptr;
    POMU_MIXER_FUNCTIONS(POMU_MIXER_MEMBER)
#undef POMU_MIXER_MEMBER
    /// Why the functions cannot be reached; "" when every one can.
    std::string error;
    virtual ~MixerLibrary() = default;
};

/// The functions, from wherever this build reaches them; check `error`.
std::unique_ptr<MixerLibrary> loadMixerLibrary();

}  // namespace engine
