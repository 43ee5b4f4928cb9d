/*
 * Writes a solve-grid drop as sim arguments, its numbers rounded to three decimals and then
 * stripped of trailing zeros and a minus zero.
 */
#include "DropText.h"

#include <cstdio>

std::string shortNumber(double value) {
    char text[32];
    std::snprintf(text, sizeof text, "%.3f", value);
    std::string s = text;
    while (s.back() == '0') s.pop_back();
    if (s.back() == '.') s.pop_back();
    return s == "-0" ? "0" : s;
}

std::string simArguments(const GridDrop& drop) {
    return "--size " + std::to_string(drop.sizeTag) + " --x " + shortNumber(drop.x) + " --at " + shortNumber(drop.at);
}
