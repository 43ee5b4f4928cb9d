/*
 * Folds a text's bytes into a 64-bit hash written in hex, and checks hex digits of a given length.
 */
#include "text/TextHash.h"

#include <cstdint>
#include <cstdio>

std::string textHash(const std::string& text) {
    uint64_t hash = 14695981039346656037ull;
    // Signed bytes from 0x80 up would extend their sign into the hash's upper bits.
    for (unsigned char c : text) {
        hash ^= c;
        hash *= 1099511628211ull;
    }
    char hex[17];
    std::snprintf(hex, sizeof hex, "%016llx", static_cast<unsigned long long>(hash));
    return hex;
}

bool isLowerHex(const std::string& text, size_t digits) {
    if (text.size() != digits) return false;
    for (char c : text)
        if (!((c >= '0' && c <= '9') || (c >= 'a' && c <= 'f'))) return false;
    return true;
}
