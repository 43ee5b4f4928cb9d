#include "engine/io/ArrivingFiles.h"

#include <utility>
#include <vector>

namespace engine::arriving {

namespace {

struct State {
    bool coming = false;
    std::vector<std::function<void()>> waiting;
};

State& state() {
    thread_local State s;
    return s;
}

}  // namespace

void expect() { state().coming = true; }

void arrived() {
    State& s = state();
    s.coming = false;
    // Taken first: what runs may ask again (and then runs at once).
    std::vector<std::function<void()>> waiting = std::move(s.waiting);
    s.waiting.clear();
    for (auto& then : waiting) then();
}

bool allHere() { return !state().coming; }

void whenAllHere(std::function<void()> then) {
    if (allHere()) {
        then();
        return;
    }
    state().waiting.push_back(std::move(then));
}

}  // namespace engine::arriving
