#pragma once
// Players' stages on this device: the documents already fetched, kept in the
// data folder ("stages/ID.json") so that a stage once opened plays offline,
// and which of them this save has cleared (savekeys::kClearedPlayerStages).
// Ids are always in their written form (text/StageId.h) before they name a file.

#include <functional>
#include <optional>
#include <string>

#include "services/StageService.h"

class PlayerStages {
public:
    /// The largest kept document read back (the service takes none larger than 64 KiB).
    static constexpr size_t kMaxDocumentBytes = 64u << 10;

    /// The kept document of stage `id`, or nothing when none is kept (or `id`
    /// is not an id).
    static std::optional<std::string> keptDocument(const std::string& id);
    /// Keeps `document` as stage `id`'s; false when it could not be written.
    static bool keepDocument(const std::string& id, const std::string& document);

    /// True when this save has cleared stage `id`.
    static bool isCleared(const std::string& id);
    /// Records stage `id` as cleared.
    static void markCleared(const std::string& id);

    /// An attempt at stage `id` ended: a clear is recorded here, and the play
    /// is reported to the service (with `clear`, the drop that cleared it).
    /// A report that finds no service (none set, no connection, no answer it
    /// can read) waits in the save data (savekeys::kWaitingPlays; the newest
    /// kMaxWaitingPlays) and is sent again once a report gets through; one
    /// the service refuses is logged and forgotten.
    static void recordAttempt(const std::string& id, bool cleared, const std::optional<ServiceDrop>& clear);
    /// Sends the waiting plays, oldest first, one after another, until the
    /// service cannot be reached again (the rest keep waiting). Nothing while
    /// they are being sent already. The players' list calls it when it gets
    /// a page.
    static void sendWaitingPlays();
    /// The most plays kept waiting.
    static constexpr size_t kMaxWaitingPlays = 100;

    /// What opening a stage came to: its document, or why there is none.
    struct Opened {
        std::optional<std::string> document;
        ServiceReply::Kind why = ServiceReply::Kind::Ok;
    };
    /// Stage `id`'s document: the kept one at once (on the next frame), else
    /// fetched from the service and kept.
    static void open(const std::string& id, std::function<void(Opened)> done);
};
