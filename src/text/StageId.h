#pragma once
// The ids of players' stages: 8 characters of Crockford's base32, as the
// stage service gives them. Typed in any case; I and L read as 1, O as 0.

#include <optional>
#include <string>
#include <string_view>

/// The characters an id is written in, in the order the FIND pad shows them.
inline constexpr std::string_view kStageIdAlphabet = "0123456789ABCDEFGHJKMNPQRSTVWXYZ";
/// The length of every id.
inline constexpr size_t kStageIdLength = 8;

/// The character `c` stands for in an id ('a' -> 'A', 'i' and 'l' -> '1',
/// 'o' -> '0'), or 0 when it stands for none.
char stageIdCharacter(char c);

/// `text` as an id in its written form ("ab1o2c3d" -> "AB102C3D"), or nothing
/// when it is not 8 characters that each stand for one.
std::optional<std::string> readStageId(std::string_view text);
