// The calling thread's audio engine.

#include "engine/audio/Audio.h"

namespace engine {

namespace {
// Keeps one engine per thread: audio() creates the silent one when the slot is empty, and setAudio
// replaces it, destroying the previous engine.
std::unique_ptr<AudioEngine>& threadAudio() {
    thread_local std::unique_ptr<AudioEngine> engine;
    return engine;
}
}  // namespace

AudioEngine& audio() {
    auto& engine = threadAudio();
    if (!engine) engine = createSilentAudio();
    return *engine;
}

void setAudio(std::unique_ptr<AudioEngine> engine) { threadAudio() = std::move(engine); }

}  // namespace engine
