/*
 * Maps each character on its own and gives an id only when all eight map.
 */
#include "text/StageId.h"

char stageIdCharacter(char c) {
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
    // The alphabet lacks I, L and O, so they must be replaced before the lookup.
    if (c == 'I' || c == 'L') return '1';
    if (c == 'O') return '0';
    return kStageIdAlphabet.find(c) == std::string_view::npos ? 0 : c;
}

std::optional<std::string> readStageId(std::string_view text) {
    if (text.size() != kStageIdLength) return std::nullopt;
    std::string id;
    for (char c : text) {
        const char read = stageIdCharacter(c);
        if (read == 0) return std::nullopt;
        id += read;
    }
    return id;
}
