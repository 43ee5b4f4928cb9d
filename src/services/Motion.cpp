#include "services/Motion.h"

namespace {
thread_local bool tReduced = false;
}  // namespace

bool Motion::reduced() { return tReduced; }

void Motion::setReduced(bool reduced) { tReduced = reduced; }

float Motion::glow(float seconds) { return tReduced ? seconds * kSlowerGlow : seconds; }
