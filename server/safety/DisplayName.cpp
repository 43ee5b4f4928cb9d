/*
 * Runs a name through checks in a fixed order, from raw bytes to normalised code points, and stops
 * at the first that fails with its message in `why`.
 */
#include "safety/DisplayName.h"

#include <unicode/normalizer2.h>
#include <unicode/uchar.h>
#include <unicode/unistr.h>

namespace stageserver {

bool normalDisplayName(const std::string& text, std::string& out, std::string& why) {
    UErrorCode status = U_ZERO_ERROR;
    const icu::Normalizer2* nfc = icu::Normalizer2::getNFCInstance(status);
    if (U_FAILURE(status)) {
        why = "names cannot be checked";
        return false;
    }
    // ICU turns each bad byte into U+FFFD; a name must not need that.
    const icu::UnicodeString raw = icu::UnicodeString::fromUTF8(text);
    std::string back;
    raw.toUTF8String(back);
    if (back != text) {
        why = "the name is not valid UTF-8";
        return false;
    }
    const icu::UnicodeString name = nfc->normalize(raw, status);
    if (U_FAILURE(status)) {
        why = "the name cannot be normalised";
        return false;
    }
    // Counted after normalisation and in code points: an e followed by a combining acute accent is
    // one character here, and so is an emoji that takes two UTF-16 units.
    const int32_t length = name.countChar32();
    if (length < 1 || length > 20) {
        why = "a name has 1 to 20 characters";
        return false;
    }
    for (int32_t i = 0; i < name.length(); i = name.moveIndex32(i, 1)) {
        const int8_t type = u_charType(name.char32At(i));
        if (type == U_CONTROL_CHAR || type == U_FORMAT_CHAR || type == U_SURROGATE || type == U_UNASSIGNED ||
            type == U_LINE_SEPARATOR || type == U_PARAGRAPH_SEPARATOR) {
            why = "the name holds a control or format character";
            return false;
        }
    }
    // toUTF8String appends, so old content goes first; a refused name leaves `out` untouched.
    out.clear();
    name.toUTF8String(out);
    return true;
}

}  // namespace stageserver
