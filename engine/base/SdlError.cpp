#include "engine/base/SdlError.h"

#include <SDL.h>

namespace engine {

namespace {

/// Frees this thread's SDL storage when the thread ends (a second cleanup on a
/// thread SDL started finds nothing left to free).
struct SdlThreadStorageRelease {
    ~SdlThreadStorageRelease() { SDL_TLSCleanup(); }
};

}  // namespace

std::string sdlErrorText() {
    thread_local SdlThreadStorageRelease release;
    (void)release;
    return SDL_GetError();
}

}  // namespace engine
