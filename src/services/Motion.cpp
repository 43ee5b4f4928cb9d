/*
 * Keeps two separate wishes for less motion per thread: either one is enough, and withdrawing one
 * leaves the other in force.
 */
#include "services/Motion.h"

namespace {
thread_local bool tDeviceAsks = false;
thread_local bool tPlayerAsks = false;
}  // namespace

bool Motion::reduced() { return tDeviceAsks || tPlayerAsks; }

void Motion::setReduced(bool reduced) { tDeviceAsks = reduced; }

void Motion::setPlayerChoice(bool reduced) { tPlayerAsks = reduced; }

bool Motion::playerChoice() { return tPlayerAsks; }

float Motion::glow(float seconds) { return reduced() ? seconds * kSlowerGlow : seconds; }
