/*
 * Keeps written stage replies by stage id within a budget of bytes, with one mutex guarding the
 * map and its byte count. The replies are shared and const, so one that was found stays valid for
 * its reader after another thread replaces or drops it. bytes_ is the sum of sizeOf over the map,
 * so adding or erasing an entry must adjust it under the same lock.
 */
#include "api/StageReplies.h"

namespace stageserver {

std::shared_ptr<const StageReply> StageReplies::find(const std::string& id) const {
    std::lock_guard lock(mutex_);
    auto it = replies_.find(id);
    return it == replies_.end() ? nullptr : it->second;
}

size_t StageReplies::sizeOf(const StageReply& reply) {
    return reply.stage.document.size() + reply.text.size() + 256;
}

void StageReplies::keep(std::shared_ptr<const StageReply> reply) {
    const size_t size = sizeOf(*reply);
    // A reply larger than the whole budget would empty the map and still not fit.
    if (size > mostBytes_) return;
    std::lock_guard lock(mutex_);
    if (auto it = replies_.find(reply->stage.id); it != replies_.end()) {
        bytes_ -= sizeOf(*it->second);
        replies_.erase(it);
    }
    // Full: a quarter of the room is made at once, from whichever replies come first.
    if (bytes_ + size > mostBytes_)
        for (auto it = replies_.begin(); it != replies_.end() && bytes_ + size > mostBytes_ * 3 / 4;) {
            // With room for 100 bytes, 90 kept and 20 to come, entries go until at most 55 are
            // left, so the new total is no more than 75 and the next few replies fit without
            // dropping others.
            bytes_ -= sizeOf(*it->second);
            it = replies_.erase(it);
        }
    bytes_ += size;
    replies_.emplace(reply->stage.id, std::move(reply));
}

size_t StageReplies::bytes() const {
    std::lock_guard lock(mutex_);
    return bytes_;
}

bool StageReplies::current(const StageReply& reply, const StageState& state) {
    const StageRecord& s = reply.stage;
    return s.documentHash == state.documentHash && s.plays == state.plays && s.clears == state.clears &&
           s.featured == state.featured && s.authorId == state.authorId && s.authorName == state.authorName;
}

}  // namespace stageserver
