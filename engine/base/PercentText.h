#pragma once
// Percent-encoded text ("a%20b"), as URLs and links carry it.

#include <string>

namespace engine {

/// The value of one hexadecimal digit (0-9, a-f, A-F); -1 for any other character.
int hexDigitValue(char c);

/// `text` with every "%XY" of two hexadecimal digits decoded to its byte; a
/// '%' not followed by two such digits is kept as it stands.
std::string percentDecoded(const std::string& text);

}  // namespace engine
