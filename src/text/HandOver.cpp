#include "text/HandOver.h"

#include "engine/base/Log.h"
#include "engine/base/PercentText.h"
#include "text/ReplayLink.h"
#include "text/StageId.h"
#include "text/Utility.h"

namespace {

const char* const kScheme = "pomu-plus://";
/// The page's fragment that hands over cleared stages: "#clear/3+4+12".
const char* const kFragmentPath = "clear/";
/// The path of a link (and of its hand-over text) that opens a player's stage.
const char* const kPlayerStagePath = "stage/";
/// The path of a link (and of its hand-over text) that plays an attempt again.
const char* const kReplayPath = "replay/";
/// How much of a refused piece a log line shows.
constexpr size_t kLoggedPieceBytes = 40;

bool startsWith(const std::string& text, const char* prefix) {
    return text.compare(0, std::char_traits<char>::length(prefix), prefix) == 0;
}

/// The stage a piece names: its leading digits (after blanks) as a number
/// from 1 to kHighestStageNumber; nothing otherwise.
std::optional<int> stageOfPiece(const std::string& piece) {
    size_t pos = piece.find_first_not_of(" \t\n\r\f\v");
    long long stage = 0;
    bool digits = false;
    for (; pos < piece.size() && piece[pos] >= '0' && piece[pos] <= '9'; ++pos) {
        digits = true;
        stage = stage * 10 + (piece[pos] - '0');
        if (stage > kHighestStageNumber) return std::nullopt;
    }
    if (!digits || stage < 1) return std::nullopt;
    return static_cast<int>(stage);
}

}  // namespace

std::optional<std::string> handOverTextOfLink(const std::string& link) {
    if (!startsWith(link, kScheme)) return {};
    std::string rest = link.substr(std::char_traits<char>::length(kScheme));
    rest = rest.substr(0, rest.find_first_of("?#"));
    while (!rest.empty() && rest.back() == '/') rest.pop_back();
    const size_t slash = rest.rfind('/');
    const std::string segment = slash == std::string::npos ? rest : rest.substr(slash + 1);
    const std::string text = rest == kPlayerStagePath + segment ? kPlayerStagePath
                             : rest == kReplayPath + segment    ? kReplayPath
                                                                : "";
    return text + engine::percentDecoded(segment);
}

std::optional<std::string> linkOfFragment(const std::string& fragment) {
    if (!startsWith(fragment, kFragmentPath) && !startsWith(fragment, kPlayerStagePath) &&
        !startsWith(fragment, kReplayPath))
        return {};
    return std::string(kScheme) + fragment;
}

HandOverReading readHandOverText(const std::string& text) {
    HandOverReading reading;
    // Counted before splitting: a text of a million pieces is refused without
    // making a million strings.
    size_t pieces = 1;
    for (char c : text) pieces += c == '+';
    if (pieces > kMaxHandOverPieces) {
        reading.refusal = std::to_string(pieces) + " pieces, more than the " + std::to_string(kMaxHandOverPieces) +
                          " a hand-over may name";
        return reading;
    }
    for (const engine::Value& value : Utility::split(text, "+")) {
        const std::string& piece = value.asString();
        if (std::optional<int> stage = stageOfPiece(piece)) {
            reading.stages.push_back(*stage);
        } else {
            reading.refusedPieces.push_back(engine::logExcerpt(piece, kLoggedPieceBytes));
        }
    }
    return reading;
}

std::string handOverLinkProblem(const std::string& link) {
    if (link.size() > kMaxHandOverLinkBytes)
        return "a link longer than " + std::to_string(kMaxHandOverLinkBytes) + " bytes";
    for (unsigned char c : link)
        if (c < 0x20 || c == 0x7f) return "a link with control characters";
    const std::optional<std::string> text = handOverTextOfLink(link);
    if (!text) return "not a pomu-plus:// link";
    if (startsWith(*text, kPlayerStagePath))
        return playerStageOfHandOver(*text) ? "" : "a link that names no player's stage";
    if (startsWith(*text, kReplayPath)) return readReplayHandOver(*text) ? "" : "a replay link that names no attempt";
    const HandOverReading reading = readHandOverText(*text);
    if (!reading.refusal.empty()) return "a link of " + reading.refusal;
    if (reading.stages.empty()) return "a link that names no stage";
    return "";
}

std::optional<std::string> playerStageOfHandOver(const std::string& text) {
    if (!startsWith(text, kPlayerStagePath)) return std::nullopt;
    return readStageId(std::string_view(text).substr(std::char_traits<char>::length(kPlayerStagePath)));
}
