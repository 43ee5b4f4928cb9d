/*
 * Looks up and sets header fields, and splits a request target into a decoded path and query.
 * Malformed targets are reported by returning false, with `out` possibly half filled. Header names
 * are compared exactly, case included, so a request's fields must be asked for in lower case.
 */
#include "http/Message.h"

#include "engine/base/PercentText.h"

namespace stageserver {

const std::string& Request::header(const std::string& lowerName) const {
    // The returned reference must outlive the call, hence a static empty string for absent fields.
    static const std::string none;
    auto it = headers.find(lowerName);
    return it == headers.end() ? none : it->second;
}

void Reply::setHeader(const std::string& name, const std::string& value) {
    for (auto& [n, v] : headers)
        if (n == name) {
            v = value;
            return;
        }
    headers.emplace_back(name, value);
}

std::string Reply::header(const std::string& name) const {
    for (const auto& [n, v] : headers)
        if (n == name) return v;
    return "";
}

namespace {

bool percentDecode(const std::string& text, std::string& out, bool plusIsSpace) {
    out.clear();
    for (size_t i = 0; i < text.size(); ++i) {
        if (text[i] == '%') {
            // Both hex digits must be present: "%4" fails, while "%41" gives 4 * 16 + 1 = 65, an
            // 'A'.
            if (i + 2 >= text.size()) return false;
            const int hi = engine::hexDigitValue(text[i + 1]), lo = engine::hexDigitValue(text[i + 2]);
            if (hi < 0 || lo < 0) return false;
            out += char(hi * 16 + lo);
            i += 2;
        } else if (plusIsSpace && text[i] == '+') {
            out += ' ';
        } else {
            out += text[i];
        }
    }
    return true;
}

}  // namespace

bool Target::parse(const std::string& target, Target& out) {
    if (target.empty() || target[0] != '/') return false;
    const size_t question = target.find('?');
    if (!percentDecode(target.substr(0, question), out.path, false)) return false;
    // Checked after decoding, so that "%00" is caught too.
    if (out.path.find('\0') != std::string::npos) return false;
    out.query.clear();
    if (question == std::string::npos) return true;
    const std::string query = target.substr(question + 1);
    size_t start = 0;
    while (start <= query.size()) {
        size_t end = query.find('&', start);
        if (end == std::string::npos) end = query.size();
        // Pairs are cut before decoding, so an escaped & or = stays part of its key or value.
        const std::string pair = query.substr(start, end - start);
        if (!pair.empty()) {
            const size_t equals = pair.find('=');
            std::string key, value;
            if (!percentDecode(pair.substr(0, equals), key, true)) return false;
            if (equals != std::string::npos && !percentDecode(pair.substr(equals + 1), value, true)) return false;
            // emplace keeps the first value of a repeated key: "a=1&a=2" gives "1". A key without
            // = gets an empty value.
            out.query.emplace(key, value);
        }
        start = end + 1;
    }
    return true;
}

}  // namespace stageserver
