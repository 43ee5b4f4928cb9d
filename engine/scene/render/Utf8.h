#pragma once
// Splitting UTF-8 text into characters.

#include <string>
#include <vector>

namespace engine {

/// One character of a UTF-8 string: its code point and its bytes.
struct Utf8Char {
    char32_t code;
    std::string bytes;
};

/// The characters of `text`; a malformed byte becomes U+FFFD on its own.
std::vector<Utf8Char> splitUtf8(const std::string& text);

}  // namespace engine
