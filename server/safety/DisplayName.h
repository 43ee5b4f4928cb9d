#pragma once
// A player's display name: valid UTF-8, kept in Unicode normal form C, 1 to
// 20 characters (code points), none of them a control or format character
// (no line breaks, no direction overrides, no zero-width joiners).

#include <string>

namespace stageserver {

/// The name as it is kept (NFC) in `out`; false with `why` when it is refused.
bool normalDisplayName(const std::string& text, std::string& out, std::string& why);

}  // namespace stageserver
