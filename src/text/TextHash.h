#pragma once
// A short, stable name for a text: the same on every build and platform.

#include <string>

/// The 64-bit FNV-1a hash of `text` as 16 lower-case hex digits.
std::string textHash(const std::string& text);

/// True when `text` is `digits` lower-case hex digits.
bool isLowerHex(const std::string& text, size_t digits);
