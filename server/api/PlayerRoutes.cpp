// Anonymous players: made with a bearer token that is shown once and kept
// only as its SHA-256, and an optional display name.

#include "api/ApiJson.h"
#include "api/Routes.h"
#include "base/Clock.h"
#include "base/Secrets.h"
#include "safety/DisplayName.h"

namespace stageserver {
namespace {

Json::Value playerJson(const PlayerRecord& player) {
    Json::Value out(Json::objectValue);
    out["id"] = player.id;
    out["name"] = player.name ? Json::Value(*player.name) : Json::Value(Json::nullValue);
    out["created"] = utcTimestamp(player.created);
    return out;
}

/// The body's "name": absent or null is no name; a string must be a display name.
bool readName(const ExchangePtr& ex, const Json::Value& body, std::optional<std::string>& name) {
    const Json::Value& value = body["name"];
    // A missing member reads as null as well, so both leave `name` untouched.
    if (value.isNull()) return true;
    std::string kept, why;
    // The type is tested first because asString would turn a number into text, and 12 would pass
    // as "12". What is stored is `kept`, the form normalDisplayName gives back, not the string as
    // sent.
    if (!value.isString() || !normalDisplayName(value.asString(), kept, why)) {
        ex->error(400, "bad_name", value.isString() ? why : "\"name\" is a string or null");
        return false;
    }
    name = kept;
    return true;
}

}  // namespace

void postPlayer(Services& services, const ExchangePtr& ex) {
    std::optional<Json::Value> body = ex->jsonBody();
    if (!body) return;
    PlayerRecord player;
    if (!readName(ex, *body, player.name)) return;
    player.id = randomPlayerId();
    player.created = nowMillis();
    const std::string token = randomToken();
    // Stored before the reply is built: if this throws, no token goes out for a player who was not
    // kept. optionalPlayer later finds the player by the same hash.
    services.store.createPlayer(player, sha256Hex(token));
    Json::Value reply = playerJson(player);
    reply["token"] = token;
    ex->json(201, reply);
}

void getMe(Services& services, const ExchangePtr& ex) {
    // Needs no else branch, as player() has already replied when it returns nullopt.
    if (std::optional<PlayerRecord> me = ex->player(services)) ex->json(200, playerJson(*me));
}

void patchMe(Services& services, const ExchangePtr& ex) {
    std::optional<PlayerRecord> me = ex->player(services);
    if (!me) return;
    std::optional<Json::Value> body = ex->jsonBody();
    if (!body) return;
    // readName treats an absent name like null, so without this test an empty body would erase the
    // player's name.
    if (!body->isMember("name")) {
        ex->error(400, "bad_name", "give \"name\": a display name, or null for none");
        return;
    }
    std::optional<std::string> name;
    if (!readName(ex, *body, name)) return;
    services.store.renamePlayer(me->id, name);
    // The record read at the start is brought up to date, so the reply shows the new name without
    // another read.
    me->name = name;
    ex->json(200, playerJson(*me));
}

void getMyStages(Services& services, const ExchangePtr& ex) {
    std::optional<PlayerRecord> me = ex->player(services);
    if (!me) return;
    int limit = 0;
    std::string why;
    if (!readLimit(ex->target, 20, 100, limit, why)) return ex->error(400, "bad_limit", why);
    std::optional<PageCursor> after;
    if (auto it = ex->target.query.find("after"); it != ex->target.query.end()) {
        // These pages are read in the New order alone, so a cursor from a popular page, which
        // begins with "p", is refused.
        after = readCursor(StageOrder::New, it->second);
        if (!after) return ex->error(400, "bad_cursor", "\"after\" is a cursor from an earlier page");
    }
    const std::vector<StageRecord> stages = services.store.authorPage(me->id, after, limit);
    Json::Value reply(Json::objectValue);
    reply["stages"] = Json::Value(Json::arrayValue);
    for (const StageRecord& s : stages) {
        Json::Value item = stageSummaryJson(s);
        // Added only here: the author sees which stages are hidden, while the shared summary does
        // not carry the flag.
        item["hidden"] = s.hidden;
        reply["stages"].append(item);
    }
    // A full page gives a cursor and a short one ends the list: with a limit of 20, 20 stages give
    // one and 19 give null. When the last page is exactly full, its cursor leads to an empty page
    // with a null "next". The limit is at least 1, so back() is not reached on an empty list.
    reply["next"] = int(stages.size()) == limit ? Json::Value(cursorAfter(StageOrder::New, stages.back()))
                                                : Json::Value(Json::nullValue);
    ex->json(200, reply);
}

}  // namespace stageserver
