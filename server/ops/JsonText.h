#pragma once
// JSON strings written straight into a text, for the replies and log lines
// that every request makes: plain ASCII is quoted here at once; anything
// else goes through jsoncpp's own writer, so the text is exactly what
// jsoncpp writes for the same string.

#include <string>
#include <string_view>

namespace stageserver {

/// How bytes past ASCII are written.
enum class JsonUnicode {
    Raw,      ///< as they are (UTF-8 passes through), as the replies write them
    Escaped,  ///< as \uXXXX escapes, as the log writes them (any byte a client sent is escaped)
};

/// Appends `text` to `out` as a quoted JSON string.
void appendJsonString(std::string& out, std::string_view text, JsonUnicode unicode);

/// Appends a whole number.
void appendJsonNumber(std::string& out, int64_t value);

}  // namespace stageserver
