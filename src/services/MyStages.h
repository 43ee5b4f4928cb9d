#pragma once
// The stages this save's player has published on the stage service: putting
// a new one there with the drop that clears it, the list of the player's own
// with their plays and clears, deleting one, and the links that share one.
// Every call is made as this save's player (StageService::sendAsPlayer), so
// the token stays in the save file and in the Authorization header.

#include <string>

#include "services/StageService.h"

class MyStages {
public:
    /// The most stages the list asks for at once (the service's largest page).
    static constexpr int kListLimit = 100;
    /// The longest refusal reason shown, in bytes.
    static constexpr size_t kMaxReasonBytes = 300;

    /// POST /v1/stages: `document` with `proof`, the drop that cleared it in
    /// the play-test. A 201 (new) or 200 (the same stage kept already) reply
    /// holds its "id".
    static void publish(const std::string& document, const ServiceDrop& proof, StageService::Callback done);
    /// GET /v1/players/me/stages: the player's stages, newest first.
    static void list(StageService::Callback done);
    /// DELETE /v1/stages/{id} for an id in its written form (204 when deleted).
    static void remove(const std::string& id, StageService::Callback done);

    /// The body publish sends.
    static std::string publishBody(const std::string& document, const ServiceDrop& proof);
    /// The link that opens stage `id` in the game: "pomu-plus://stage/ID".
    static std::string appLink(const std::string& id);
    /// The link that opens it in the page: "index.html#stage/ID" on the
    /// page's own origin (the page), else on the stage service, which serves
    /// the page beside its API; "" when there is neither.
    static std::string pageLink(const std::string& id);
    /// The one link a player is shown: the page's in a page (one with an
    /// origin of its own), else the game's.
    static std::string shownLink(const std::string& id);
    /// What sharing stage `id` says: its id and both links.
    static std::string shareText(const std::string& id);
    /// Why the service refused a request, as it said it (its "message", and
    /// the first problem it found in a stage), on one line of at most
    /// kMaxReasonBytes; "" when it said nothing.
    static std::string refusalReason(const ServiceReply& reply);
};
