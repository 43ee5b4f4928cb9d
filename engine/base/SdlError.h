#pragma once
// Reading SDL's error text without leaking the storage it lives in.

#include <string>

namespace engine {

/// The calling thread's last SDL (or SDL_image / SDL_ttf) error text. SDL keeps
/// that text in storage of the thread which it frees by itself only on threads
/// it started; the first call on any other thread arranges for the storage to
/// be freed when that thread ends, so a worker that met a broken picture or
/// font leaks nothing.
std::string sdlErrorText();

}  // namespace engine
