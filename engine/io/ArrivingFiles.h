#pragma once
// Files of the program that may come after it has started. A web page fetches
// its music and the later screens' pictures only once the first screen is
// drawn; what needs them waits here until they are in the file system.
// Everywhere else every file is there from the start. One state per engine
// thread (worker threads' engines read files that are all there).

#include <functional>

namespace engine::arriving {

/// Says that some of the program's files are still coming.
void expect();
/// Says that every file is there now, and runs what waited for them, in the
/// order it asked.
void arrived();
/// True when no file is still coming.
bool allHere();
/// Runs `then` at once when every file is there, else when they arrive.
void whenAllHere(std::function<void()> then);

}  // namespace engine::arriving
