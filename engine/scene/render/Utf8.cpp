/*
 * Decodes UTF-8 in one pass: the lead byte gives the sequence length, and each following byte adds
 * six bits to the code point.
 */
#include "engine/scene/render/Utf8.h"

namespace engine {

std::vector<Utf8Char> splitUtf8(const std::string& text) {
    std::vector<Utf8Char> out;
    size_t i = 0;
    while (i < text.size()) {
        unsigned char lead = static_cast<unsigned char>(text[i]);
        size_t length = lead < 0x80 ? 1 : (lead >> 5) == 0x6 ? 2 : (lead >> 4) == 0xE ? 3 : (lead >> 3) == 0x1E ? 4 : 0;
        char32_t code = length == 1 ? lead : length == 2 ? lead & 0x1F : length == 3 ? lead & 0x0F : lead & 0x07;
        bool valid = length > 0 && i + length <= text.size();
        for (size_t k = 1; valid && k < length; ++k) {
            unsigned char next = static_cast<unsigned char>(text[i + k]);
            if ((next & 0xC0) != 0x80) valid = false;
            code = (code << 6) | (next & 0x3F);
        }
        if (!valid) {
            out.push_back({U'\uFFFD', "\xEF\xBF\xBD"});
            // Skips one byte, not the whole expected length, so a good character after a broken
            // sequence survives: E3 81 41 gives two U+FFFD and then "A".
            ++i;
            continue;
        }
        out.push_back({code, text.substr(i, length)});
        i += length;
    }
    return out;
}

}  // namespace engine
