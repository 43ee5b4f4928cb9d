/*
 * Appends JSON values to the end of a caller's text and leaves what is already there alone. A
 * string is scanned once to choose its path: a single byte of 0x7f or above sends the whole string
 * to jsoncpp, otherwise it is copied in runs between the characters that need an escape.
 */
#include "ops/JsonText.h"

#include <json/value.h>
#include <json/writer.h>

#include <charconv>
#include <memory>
#include <sstream>

namespace stageserver {
namespace {

/// The quoted string as jsoncpp writes it (one writer for each kind a thread:
/// a writer keeps state while it writes).
std::string jsoncppQuoted(std::string_view text, JsonUnicode unicode) {
    // An empty indentation keeps jsoncpp from adding line breaks, which a one-line log entry
    // couldn't hold.
    auto make = [](bool emitUtf8) {
        Json::StreamWriterBuilder builder;
        builder["indentation"] = "";
        builder["emitUTF8"] = emitUtf8;
        return std::unique_ptr<Json::StreamWriter>(builder.newStreamWriter());
    };
    thread_local const std::unique_ptr<Json::StreamWriter> raw = make(true), escaped = make(false);
    std::ostringstream out;
    (unicode == JsonUnicode::Raw ? raw : escaped)->write(Json::Value(std::string(text)), &out);
    return out.str();
}

}  // namespace

void appendJsonString(std::string& out, std::string_view text, JsonUnicode unicode) {
    // The cast matters where char is signed: bytes of 0x80 and above would be negative and pass as
    // plain.
    for (char c : text)
        if (static_cast<unsigned char>(c) >= 0x7f) {
            out += jsoncppQuoted(text, unicode);
            return;
        }
    static constexpr const char* kHex = "0123456789abcdef";
    out.reserve(out.size() + text.size() + 2);
    out += '"';
    size_t plain = 0;  // where the run of characters written as they are began
    for (size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        if (c != '"' && c != '\\' && static_cast<unsigned char>(c) >= 0x20) continue;
        // Flushes the run before the special character. For a"b this appends a, then the escaped
        // quote, and the append after the loop adds b.
        out.append(text.data() + plain, i - plain);
        plain = i + 1;
        switch (c) {
            case '"': out += "\\\""; break;
            case '\\': out += "\\\\"; break;
            case '\b': out += "\\b"; break;
            case '\f': out += "\\f"; break;
            case '\n': out += "\\n"; break;
            case '\r': out += "\\r"; break;
            case '\t': out += "\\t"; break;
            default:
                out += "\\u00";
                out += kHex[(c >> 4) & 15];
                out += kHex[c & 15];
        }
    }
    out.append(text.data() + plain, text.size() - plain);
    out += '"';
}

void appendJsonNumber(std::string& out, int64_t value) {
    // The longest int64_t has 20 characters with its sign, so to_chars can't run out of room and
    // its error needs no check.
    char digits[24];
    const auto end = std::to_chars(digits, digits + sizeof digits, value).ptr;
    out.append(digits, end);
}

}  // namespace stageserver
