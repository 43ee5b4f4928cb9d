#pragma once
// Random ids and tokens from the system's cryptographic generator, and the
// SHA-256 digests under which tokens and documents are kept.

#include <optional>
#include <string>

namespace stageserver {

/// 8 characters of Crockford's base32 (0-9 and A-Z without I, L, O, U): 40
/// random bits, short enough to type on a phone.
std::string randomStageId();

/// A stage id as a person may type it: case ignored, I and L read as 1, O as
/// 0. Nullopt when it is not 8 such characters.
std::optional<std::string> normalStageId(const std::string& text);

/// 16 Crockford characters (80 random bits): a player's public id.
std::string randomPlayerId();

/// 32 random bytes in unpadded base64url (43 characters): a bearer token.
std::string randomToken();

/// The SHA-256 of `data` in lower-case hex (64 characters).
std::string sha256Hex(const std::string& data);

}  // namespace stageserver
