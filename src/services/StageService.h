#pragma once
// The client of the stage service (pomu-server's /v1 API, at
// Settings::stageService): pages of players' stages, one stage by its id, and
// the report of a play and of a clear with its drop. Requests go through the
// engine's HTTP client with its limits, and every reply, delivered on the
// main thread, is outside input: it reaches its callback sorted into what a
// screen can say about it.
//
// Plays are made by an anonymous player: its token, given once by
// POST /v1/players, is kept in the save file (savekeys::kPlayerToken) and sent
// only as an Authorization header, which neither the log nor the trace shows.

#include <json/value.h>

#include "engine/net/HttpClient.h"

#include <functional>
#include <optional>
#include <string>

/// What became of one request.
struct ServiceReply {
    enum class Kind {
        Ok,           ///< a 2xx reply holding a JSON object (or 204, with a null body)
        NotFound,     ///< 404: no such stage (or it was hidden)
        Refused,      ///< any other status, with the service's error object when it sent one
        Unreachable,  ///< no service set, no connection, or a reply that is not a JSON object
    };
    Kind kind = Kind::Unreachable;
    long status = 0;
    /// The reply's object (Ok, and Refused when the service sent one), else null.
    Json::Value body;

    bool ok() const { return kind == Kind::Ok; }
};

/// A drop as the service plays it: the size button (0, 1, 2), the field x of
/// the finger (0–640) and the seconds after the size choice when it is lifted.
struct ServiceDrop {
    int size = 1;
    double x = 320;
    double at = 0;
};

class StageService {
public:
    using Callback = std::function<void(ServiceReply)>;
    /// Stages on one page of the lists.
    static constexpr int kPageSize = 20;

    /// True when a service is set (Settings::stageService is not "").
    static bool configured();

    /// GET /v1/stages?order=ORDER&limit=20[&after=CURSOR]: `order` "new" or
    /// "popular"; `after` the "next" of the page before ("" for the first).
    static void listStages(const std::string& order, const std::string& after, Callback done);
    /// GET /v1/stages/{id} for an id in its written form (text/StageId.h).
    static void fetchStage(const std::string& id, Callback done);
    /// POST /v1/stages/{id}/plays: a play, and with `clear` the drop that
    /// cleared it. Made as this save's player, who is created first when the
    /// save has no sound token (base64url characters only) or the service no
    /// longer knows it.
    static void reportPlay(const std::string& id, const std::optional<ServiceDrop>& clear, Callback done);
    /// `method` on `path` (below the service's base) with the JSON `body` of a
    /// POST, made as this save's player as reportPlay makes its plays.
    static void sendAsPlayer(engine::HttpRequest::Method method, const std::string& path, const std::string& body,
                             Callback done);

    /// PATCH /v1/players/me: this save's player takes the display name
    /// `name` (made first, as for a play, when there is none yet). The reply's
    /// "name" is the name as the service keeps it; a refusal's "error" says why.
    static void renamePlayer(const std::string& name, Callback done);
    /// GET `path` under the service, as this save's player when it has one
    /// (no player is made for a question).
    static void getAsPlayer(const std::string& path, Callback done);

    /// `value` as compact JSON text (a request's body).
    static std::string compact(const Json::Value& value);
    /// A drop as the service reads it: {"size":…,"x":…,"at":…}.
    static Json::Value dropJson(const ServiceDrop& drop);
    /// The JSON body of a play report (and of a daily run: {"drop": …}).
    static std::string playBody(const std::optional<ServiceDrop>& clear);
    /// Sorts a transfer's outcome (status 0 and `reached` false when the
    /// transfer itself failed) into a reply.
    static ServiceReply sortReply(bool reached, long status, const std::string& body);
};
