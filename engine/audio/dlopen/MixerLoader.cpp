// SDL2_mixer opened as a shared library when the sound device opens, and
// closed again with the backend.

#include "engine/audio/MixerLibrary.h"
#include "engine/base/SharedLibrary.h"

namespace engine {

namespace {

struct OpenedMixer final : MixerLibrary {
    SharedLibrary library{"libSDL2_mixer-2.0.so.0"};

    OpenedMixer() {
#define POMU_MIXER_BIND(member, name) library.bind(member, #name);
        POMU_MIXER_FUNCTIONS(POMU_MIXER_BIND)
#undef POMU_MIXER_BIND
        error = library.error();
    }
};

}  // namespace

std::unique_ptr<MixerLibrary> loadMixerLibrary() { return std::make_unique<OpenedMixer>(); }

}  // namespace engine
