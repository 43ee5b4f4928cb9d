#pragma once
// What the store keeps, as the API sees it.

#include <cstdint>
#include <optional>
#include <string>

namespace stageserver {

/// The drop that clears a stage, as the game plays it: the size button, the
/// field x of the finger and the time after the size choice when it is lifted.
struct ProofDrop {
    int sizeTag = 1;
    double x = 320;
    double at = 0;
};

/// A proof: its drop and the frame of the clear it gave.
struct Proof {
    ProofDrop drop;
    int64_t frames = 0;
};

struct PlayerRecord {
    std::string id;
    std::optional<std::string> name;
    int64_t created = 0;
};

struct StageRecord {
    std::string id;
    std::string document;  ///< the canonical stage document
    std::string documentHash;  ///< the digest the document is kept under (with the document only)
    std::optional<std::string> authorId, authorName;
    int64_t created = 0;
    int64_t plays = 0, clears = 0;
    std::optional<Proof> proof;  ///< none for imported stages
    bool hidden = false;
    bool featured = false;
};

/// What of a stage may change after it is kept, with the digest of its
/// document, which tells one stage from another that later took its id.
struct StageState {
    std::string documentHash;
    std::optional<std::string> authorId, authorName;  ///< the author goes when the player does
    int64_t plays = 0, clears = 0;
    bool featured = false;
};

/// The order of a page of stages: newest first, or most played first.
enum class StageOrder { New, Popular };

/// Where a page starts: after the stage with this sort key (created or plays) and id.
struct PageCursor {
    int64_t key = 0;
    std::string id;
};

/// One place of a day's ranking.
struct RankEntry {
    int64_t place = 0;
    std::string playerId;
    std::optional<std::string> name;
    bool cleared = false;
    int64_t frames = 0;
    int64_t arrived = 0;  ///< microseconds since 1970
};

}  // namespace stageserver
