/*
 * Judges a name in two passes: its bytes are decoded strictly into code points, then their count
 * and each code point are checked. The first check that fails decides the reason, so broken bytes
 * are reported before a wrong length, and a wrong length before a forbidden character.
 */
#include "text/DisplayName.h"

#include <cstdint>

namespace {

/// The code points of `text` when it is valid UTF-8 (no overlong forms, no
/// surrogates, nothing past U+10FFFF); false otherwise.
bool decodeUtf8(const std::string& text, std::u32string& out) {
    for (size_t i = 0; i < text.size();) {
        const auto byte = [&](size_t at) { return static_cast<unsigned char>(text[at]); };
        const unsigned char lead = byte(i);
        int extra = 0;
        // least is the smallest code that needs this many bytes. The bytes C0 80 decode to 0,
        // below 0x80, and are refused as overlong.
        char32_t code = 0, least = 0;
        if (lead < 0x80) {
            code = lead;
        } else if ((lead & 0xE0) == 0xC0) {
            extra = 1, code = lead & 0x1F, least = 0x80;
        } else if ((lead & 0xF0) == 0xE0) {
            extra = 2, code = lead & 0x0F, least = 0x800;
        } else if ((lead & 0xF8) == 0xF0) {
            extra = 3, code = lead & 0x07, least = 0x10000;
        } else {
            // A continuation byte (80 to BF) or a byte from F8 up cannot start a character.
            return false;
        }
        for (int k = 1; k <= extra; ++k) {
            // The length test comes first, so a character cut off at the end is refused without
            // reading past the text.
            if (i + k >= text.size() || (byte(i + k) & 0xC0) != 0x80) return false;
            code = (code << 6) | (byte(i + k) & 0x3F);
        }
        if (code < least || code > 0x10FFFF || (code >= 0xD800 && code <= 0xDFFF)) return false;
        out.push_back(code);
        // E3 81 82 has two extra bytes, gives 3, 0xC1, then 0x3042, and moves i on by 3.
        i += extra + 1;
    }
    return true;
}

/// Control, format and separator characters: what a name must not hold.
bool unseenOrControl(char32_t c) {
    if (c < 0x20 || (c >= 0x7F && c <= 0x9F)) return true;  // C0, DEL, C1
    if (c == 0x00AD || c == 0x061C || c == 0x070F || c == 0x180E) return true;
    if ((c >= 0x0600 && c <= 0x0605) || c == 0x06DD || c == 0x08E2) return true;
    // Holds the zero-width joiner U+200D, so emoji joined with it are refused too.
    if ((c >= 0x200B && c <= 0x200F) || (c >= 0x2028 && c <= 0x202E)) return true;
    if ((c >= 0x2060 && c <= 0x2064) || (c >= 0x2066 && c <= 0x206F)) return true;
    if (c == 0xFEFF || (c >= 0xFFF9 && c <= 0xFFFB)) return true;
    if (c == 0x110BD || c == 0x110CD || (c >= 0x13430 && c <= 0x1343F)) return true;
    if ((c >= 0x1BCA0 && c <= 0x1BCA3) || (c >= 0x1D173 && c <= 0x1D17A)) return true;
    if (c == 0xE0001 || (c >= 0xE0020 && c <= 0xE007F)) return true;  // tags
    // Noncharacters and the private planes' ends are unassigned to the service.
    if ((c & 0xFFFE) == 0xFFFE || (c >= 0xFDD0 && c <= 0xFDEF)) return true;
    return false;
}

}  // namespace

std::string displayNameFault(const std::string& name) {
    std::u32string codes;
    if (!decodeUtf8(name, codes)) return "the name is not valid UTF-8";
    // Code points count here, not bytes: 20 characters of three bytes each are 60 bytes and pass.
    if (codes.empty() || codes.size() > size_t(kMaxDisplayNameLength)) return "a name has 1 to 20 characters";
    for (char32_t c : codes)
        if (unseenOrControl(c)) return "the name holds a control or format character";
    return "";
}
