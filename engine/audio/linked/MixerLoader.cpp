// SDL2_mixer linked into the program: its functions are there from the start.

#include "engine/audio/MixerLibrary.h"

namespace engine {

std::unique_ptr<MixerLibrary> loadMixerLibrary() {
    auto mixer = std::make_unique<MixerLibrary>();
#define POMU_MIXER_TAKE(member, name) mixer->member = &name;
    POMU_MIXER_FUNCTIONS(POMU_MIXER_TAKE)
#undef POMU_MIXER_TAKE
    return mixer;
}

}  // namespace engine
