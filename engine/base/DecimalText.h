#pragma once
// Doubles to and from decimal text with the rules of std::from_chars and
// std::to_chars (no blanks, no '+', the shortest text that reads back as the
// same double), also where the standard library lacks the floating-point
// overloads (libc++ of the WebAssembly build).

#include <charconv>
#include <string>

namespace engine {

/// Reads a double from [first, last) like std::from_chars (general format).
std::from_chars_result readDouble(const char* first, const char* last, double& value);

/// The shortest decimal text that reads back as `v`, as std::to_chars(v) writes it.
std::string shortestDecimal(double v);

}  // namespace engine
