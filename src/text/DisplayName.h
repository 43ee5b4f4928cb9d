#pragma once
// A player's display name as the stage service takes it: valid UTF-8, 1 to 20
// characters (code points), none of them a control or format character (no
// line breaks, no direction overrides, no zero-width joiners). The service
// also brings the name to Unicode normal form C; a name it refuses for all
// that comes back with its reason.

#include <string>

/// Why `name` cannot be a display name ("" when it can).
std::string displayNameFault(const std::string& name);

/// The most characters a display name has.
inline constexpr int kMaxDisplayNameLength = 20;
