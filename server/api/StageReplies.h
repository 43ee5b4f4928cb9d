#pragma once
// The replies of GET /v1/stages/{id} kept in memory, with their ETags. A
// stage's document never changes, so what a fetch asks of the database is
// only the stage's state (its counters, its author's name, whether it is
// featured, the digest of its document): when that is as kept, the kept
// text is the reply; when only the state moved, the reply is written again
// from the kept stage without reading its document. Bounded in bytes.

#include <memory>
#include <mutex>
#include <string>
#include <unordered_map>

#include "store/Records.h"

namespace stageserver {

/// A stage's reply text and its ETag, for the stage as it was read.
struct StageReply {
    StageRecord stage;
    std::string text, tag;
};

class StageReplies {
public:
    /// Keeps replies of at most about `mostBytes` in all.
    explicit StageReplies(size_t mostBytes = 16 << 20) : mostBytes_(mostBytes) {}

    /// The reply kept for the stage with `id`, if any.
    std::shared_ptr<const StageReply> find(const std::string& id) const;
    /// Keeps `reply` (in place of one kept for the same stage), making room first.
    void keep(std::shared_ptr<const StageReply> reply);
    /// The bytes of the replies kept.
    size_t bytes() const;

    /// Whether `reply` is the reply for a stage now in `state`.
    static bool current(const StageReply& reply, const StageState& state);

private:
    static size_t sizeOf(const StageReply& reply);

    const size_t mostBytes_;
    mutable std::mutex mutex_;
    std::unordered_map<std::string, std::shared_ptr<const StageReply>> replies_;
    size_t bytes_ = 0;
};

}  // namespace stageserver
