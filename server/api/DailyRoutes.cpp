// The daily challenge: one featured stage a UTC day, each player's first run
// of the day counted (its drop played by the server), ranked by the frame of
// the clear and then by arrival.

#include "api/ApiJson.h"
#include "api/Routes.h"
#include "base/Clock.h"

namespace stageserver {
namespace {

Json::Value rankJson(const RankEntry& entry) {
    Json::Value out(Json::objectValue);
    // A place of 0 stands for no place and is written as null.
    out["place"] = entry.place ? Json::Value(Json::Int64(entry.place)) : Json::Value(Json::nullValue);
    out["player"] = authorJson(entry.playerId, entry.name);
    out["cleared"] = entry.cleared;
    out["frames"] = Json::Int64(entry.frames);
    // Arrivals are kept in microseconds, as postDailyRun takes them, while utcTimestamp is given
    // milliseconds: 1500999 becomes 1500.
    out["arrived"] = utcTimestamp(entry.arrived / 1000);
    return out;
}

bool readDay(const ExchangePtr& ex, std::string& day) {
    day = ex->params[0];
    // On a malformed day the 404 has already been sent when false comes back, so callers just
    // return.
    if (!dayNumber(day)) {
        ex->error(404, "not_found", "a day is written YYYY-MM-DD");
        return false;
    }
    return true;
}

}  // namespace

void getDaily(Services& services, const ExchangePtr& ex) {
    // Taken once, so the date and the stage in the reply belong to the same day even when midnight
    // passes in between.
    const std::string today = utcDay(nowMillis());
    std::optional<StageRecord> stage = services.store.dailyStage(today);
    if (!stage) return ex->error(404, "no_daily", "no stage is featured, so there is no daily challenge");
    Json::Value reply(Json::objectValue);
    reply["date"] = today;
    reply["stage"] = stageJson(*stage);
    ex->json(200, reply);
}

void postDailyRun(Services& services, const ExchangePtr& ex) {
    std::optional<PlayerRecord> me = ex->player(services);
    if (!me) return;
    std::string day;
    if (!readDay(ex, day)) return;
    std::optional<Json::Value> body = ex->jsonBody();
    if (!body) return;
    ProofDrop drop;
    std::string why;
    if (!readDrop((*body)["drop"], drop, why)) return ex->error(400, "bad_drop", "\"drop\": " + why);
    // Checked before the proof is queued and not again afterwards, so a run accepted just before
    // midnight still counts for its day when its proof is played after it.
    if (day != utcDay(nowMillis())) return ex->error(409, "day_closed", "runs are taken on their UTC day only, today " + utcDay(nowMillis()));
    std::optional<StageRecord> stage = services.store.dailyStage(day);
    if (!stage) return ex->error(404, "no_daily", "no stage is featured, so there is no daily challenge");
    // Spares playing a proof that could not count. It does not settle the matter: two runs of one
    // player may both pass here, and recordRun decides between them.
    if (services.store.runOf(day, me->id)) return ex->error(409, "already_ran", "only the first run of the day counts");
    // Taken before the drop is queued, so the wait for a proof worker does not worsen a player's
    // rank among equal frames.
    const int64_t arrived = nowMicros();
    playProof(services, ex, stage->document, drop, [&services, ex, day, playerId = me->id, arrived](const Verdict& v) {
        if (!services.store.recordRun(day, playerId, v.cleared, v.frames, arrived))
            return ex->error(409, "already_ran", "only the first run of the day counts");
        // Read back because recordRun only says whether the run was kept, while the reply also
        // needs its place and the player's name.
        const std::optional<RankEntry> run = services.store.runOf(day, playerId);
        Json::Value reply = rankJson(run.value_or(RankEntry{}));
        reply["date"] = day;
        ex->json(201, reply);
    });
}

void getDailyRanking(Services& services, const ExchangePtr& ex) {
    std::string day;
    if (!readDay(ex, day)) return;
    int limit = 0;
    std::string why;
    if (!readLimit(ex->target, 100, 100, limit, why)) return ex->error(400, "bad_limit", why);
    bool finished = false;
    // The ranking is open to requests without a token, so nullopt alone is no failure; `finished`
    // tells that case from a token that was refused and already answered.
    std::optional<PlayerRecord> me = ex->optionalPlayer(services, finished);
    if (finished) return;
    Json::Value reply(Json::objectValue);
    reply["date"] = day;
    reply["ranking"] = Json::Value(Json::arrayValue);
    for (const RankEntry& entry : services.store.ranking(day, limit)) reply["ranking"].append(rankJson(entry));
    std::optional<RankEntry> mine;
    // Looked up apart from the list, so players ranked below `limit` still see their own place.
    if (me) mine = services.store.runOf(day, me->id);
    reply["me"] = mine ? rankJson(*mine) : Json::Value(Json::nullValue);
    ex->json(200, reply);
}

}  // namespace stageserver
