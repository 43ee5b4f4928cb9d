// Stages: uploads checked with the stage checks and proved by playing their
// drop, single stages with their immutable documents, keyset pages, deletion
// by the author, and plays counted once per player (a clear only with the
// drop that the server plays).

#include "api/ApiJson.h"
#include "api/Routes.h"
#include "api/StageReplies.h"
#include "base/Clock.h"
#include "base/Secrets.h"
#include "stagedoc/StageDocument.h"
#include "store/StageWriter.h"
#include "stagedoc/StageFile.h"

namespace stageserver {
namespace {

/// The most bytes a stage document may have.
constexpr size_t kDocumentLimit = 64 * 1024;

/// The canonical form of `text` when the stage checks find nothing; else the
/// exchange is finished with 413 or 422 and the problems.
std::optional<std::string> checkedDocument(const ExchangePtr& ex, const std::string& text) {
    // Measured in bytes and before parsing, so an oversized text is never parsed. Exactly 65536
    // bytes still pass.
    if (text.size() > kDocumentLimit) {
        ex->error(413, "document_too_large", "a stage document has at most 64 KiB");
        return std::nullopt;
    }
    StageFile file;
    std::string error;
    readStageFileText("stage.json", text, file, error);
    if (!file.reading.ok()) {
        Json::Value reply(Json::objectValue);
        reply["error"] = "bad_stage";
        // The first problem is repeated as the message, which gives this reply the same "error"
        // and "message" members as other errors.
        reply["message"] = file.reading.problems[0].message;
        reply["problems"] = Json::Value(Json::arrayValue);
        for (const StageProblem& p : file.reading.problems) {
            Json::Value problem(Json::objectValue);
            problem["line"] = p.line;
            problem["message"] = p.message;
            reply["problems"].append(problem);
        }
        ex->json(422, reply);
        return std::nullopt;
    }
    // Written anew from the parsed balls, so the hash postStage takes depends on what was read and
    // not on how the upload spelled it.
    return canonicalStageDocument(file.reading.balls);
}

std::optional<std::string> stageIdParam(const ExchangePtr& ex) {
    // A malformed id gets the same 404 as an unknown one. Callers return at once on nullopt, as
    // the reply is already sent.
    std::optional<std::string> id = normalStageId(ex->params[0]);
    if (!id) ex->error(404, "not_found", "no stage has that id");
    return id;
}

// The first 32 hex digits of the hash, inside the double quotes that an ETag needs. The quotes are
// part of the tag, which notModified relies on.
std::string quotedTag(const std::string& text) { return "\"" + sha256Hex(text).substr(0, 32) + "\""; }

/// A 304 when the request already holds `tag`.
bool notModified(const ExchangePtr& ex, const std::string& tag) {
    const std::string& held = ex->request.header("if-none-match");
    // The header may hold the tag alone, in its weak form, or in a list of several. Searching for
    // it within a list is exact because the tag includes its quotes, so it cannot match a part of
    // a longer one.
    if (held.empty() || (held != tag && held != "W/" + tag && held.find(tag) == std::string::npos)) return false;
    Reply reply;
    reply.status = 304;
    reply.setHeader("ETag", tag);
    ex->finish(std::move(reply));
    return true;
}

}  // namespace

void playProof(Services& services, const ExchangePtr& ex, std::string document, ProofDrop drop,
               std::function<void(const Verdict&)> then) {
    // The callback holds `ex` by value, which keeps the exchange alive after the handler has
    // returned. `then` runs later on a proof worker, so callers must capture copies of their
    // locals, not references.
    const bool queued = services.proofs.submit(std::move(document), drop, [ex, then](std::optional<Verdict> verdict) {
        // No verdict means that the queue stopped before the drop was played; `then` is not called
        // in that case.
        if (!verdict) return ex->error(503, "stopping", "the server is stopping; try again", {{"Retry-After", "5"}});
        // The handler's own call has ended by now, so a throw from `then` has to be turned into a
        // reply here.
        ex->guarded([&] { then(*verdict); });
    });
    if (!queued) ex->error(503, "busy", "too many proofs are waiting to be played; try again", {{"Retry-After", "5"}});
}

void postStage(Services& services, const ExchangePtr& ex) {
    std::optional<PlayerRecord> author = ex->player(services);
    if (!author) return;
    std::optional<Json::Value> body = ex->jsonBody();
    if (!body) return;
    // An absent member reads as null and is refused here too.
    if (!(*body)["document"].isString()) return ex->error(400, "bad_request", "\"document\" is the stage document as a string");
    ProofDrop drop;
    std::string why;
    if (!readDrop((*body)["proof"], drop, why)) return ex->error(400, "bad_proof", "\"proof\": " + why);
    std::optional<std::string> document = checkedDocument(ex, (*body)["document"].asString());
    if (!document) return;
    const std::string hash = sha256Hex(*document);
    // The steps go from cheap to costly, and a document that is already stored is answered with
    // its id before any proof is played. The drop sent along is then left unplayed.
    if (std::optional<std::string> id = services.store.stageIdByDocument(hash)) {
        Json::Value reply(Json::objectValue);
        reply["id"] = *id;
        reply["created"] = false;
        return ex->json(200, reply, {{"Location", "/v1/stages/" + *id}});
    }
    playProof(services, ex, *document, drop, [&services, ex, document = *document, hash, drop, author](const Verdict& v) {
        if (!v.cleared) {
            Json::Value reply(Json::objectValue);
            reply["error"] = "proof_does_not_clear";
            reply["message"] = "the proof's drop does not clear the stage: " + v.reason;
            reply["frames"] = Json::Int64(v.frames);
            return ex->json(422, reply);
        }
        // The frames kept with the proof are those of the server's own run of the drop, not a
        // number from the client.
        Store::NewStage stage{document, hash, author->id, Proof{drop, v.frames}, nowMillis()};
        // kept.inserted chooses between 201 and 200, so an insert that added no new stage still
        // answers with the id of the kept one. The exchange and the frames are captured by value
        // because a stage writer may call this after the verdict is gone.
        auto answer = [ex, frames = v.frames](const Store::Inserted& kept) {
            Json::Value reply(Json::objectValue);
            reply["id"] = kept.id;
            reply["created"] = kept.inserted;
            reply["frames"] = Json::Int64(frames);
            ex->json(kept.inserted ? 201 : 200, reply, {{"Location", "/v1/stages/" + kept.id}});
        };
        // Without a writer the insert runs right here, and a throw from it is caught by the guard
        // in playProof.
        if (!services.stageWriter) return answer(services.store.insertStage(stage));
        // Answered once it is on the disk, which this proof worker does not wait for.
        services.stageWriter->insert(std::move(stage), [ex, answer](const Store::Inserted* kept, std::exception_ptr error) {
            // This callback may run after playProof's guard has ended, so it brings its own.
            // Rethrowing the error inside it lets a DatabaseError get the status of its kind, and
            // `kept` is only dereferenced once there is no error.
            ex->guarded([&] {
                if (error) std::rethrow_exception(error);
                answer(*kept);
            });
        });
    });
}

namespace {

/// The reply for the stage with `id` as it is now; null when there is no such visible stage.
std::shared_ptr<const StageReply> currentStageReply(Services& services, const std::string& id) {
    // The store is asked before the memory, so a stage it no longer gives is answered as not found
    // even while its reply is still kept.
    const std::optional<StageState> state = services.store.stageState(id);
    if (!state) return nullptr;
    std::shared_ptr<const StageReply> kept = services.stageReplies->find(id);
    if (kept && StageReplies::current(*kept, *state)) return kept;
    auto fresh = std::make_shared<StageReply>();
    if (kept && kept->stage.documentHash == state->documentHash) {
        // The same stage with other counters (or its author renamed or gone): its document is known.
        fresh->stage = kept->stage;
        // Besides the document's hash, these are the fields that StageReplies::current compares. A
        // field added there must be copied here too, or the kept reply would never count as
        // current and would be written again on each fetch. With 7 plays kept and 8 in the state,
        // the new text says 8.
        fresh->stage.authorId = state->authorId;
        fresh->stage.authorName = state->authorName;
        fresh->stage.plays = state->plays;
        fresh->stage.clears = state->clears;
        fresh->stage.featured = state->featured;
    } else {
        std::optional<StageRecord> stage = services.store.stage(id);
        // The stage may go away between the two reads, so having a state does not guarantee a
        // record.
        if (!stage) return nullptr;
        fresh->stage = std::move(*stage);
    }
    // The text and then its tag must be complete before keep(), since from then on other threads
    // can read the same object. The tag covers the whole text, so a changed counter or author name
    // changes it as well.
    fresh->text = stageText(fresh->stage);
    fresh->tag = quotedTag(fresh->text);
    services.stageReplies->keep(fresh);
    return fresh;
}

}  // namespace

void getStage(Services& services, const ExchangePtr& ex) {
    std::optional<std::string> id = stageIdParam(ex);
    if (!id) return;
    const std::shared_ptr<const StageReply> stage = currentStageReply(services, *id);
    if (!stage) return ex->error(404, "not_found", "no stage has that id");
    if (notModified(ex, stage->tag)) return;
    Reply reply;
    reply.setHeader("Content-Type", "application/json");
    // Caches may store the reply but must ask again before each use, because the counters move;
    // the tag lets that be answered with a 304.
    reply.setHeader("Cache-Control", "no-cache");
    reply.setHeader("ETag", stage->tag);
    // Copied, not moved, because the kept reply is shared with other requests.
    reply.body = stage->text;
    ex->finish(std::move(reply));
}

void getStageDocument(Services& services, const ExchangePtr& ex) {
    std::optional<std::string> id = stageIdParam(ex);
    if (!id) return;
    std::optional<StageRecord> stage = services.store.stage(*id);
    if (!stage) return ex->error(404, "not_found", "no stage has that id");
    // A stage's document never changes: caches may keep it for good.
    const std::string tag = quotedTag(stage->document);
    // This tag is taken from the document alone, so plays and clears do not change it, unlike the
    // tag in getStage.
    if (notModified(ex, tag)) return;
    Reply reply;
    reply.setHeader("Content-Type", "application/json");
    reply.setHeader("Cache-Control", "public, max-age=31536000, immutable");
    reply.setHeader("ETag", tag);
    reply.body = stage->document;
    ex->finish(std::move(reply));
}

void getStages(Services& services, const ExchangePtr& ex) {
    StageOrder order = StageOrder::New;
    if (auto it = ex->target.query.find("order"); it != ex->target.query.end()) {
        if (it->second == "popular")
            order = StageOrder::Popular;
        else if (it->second != "new")
            return ex->error(400, "bad_order", "\"order\" is new or popular");
    }
    int limit = 0;
    std::string why;
    if (!readLimit(ex->target, 20, 100, limit, why)) return ex->error(400, "bad_limit", why);
    std::optional<PageCursor> after;
    if (auto it = ex->target.query.find("after"); it != ex->target.query.end()) {
        // The order has to be settled first, because the cursor's key is read as a date or a play
        // count according to it: "p12." and an id is refused when the order is new.
        after = readCursor(order, it->second);
        if (!after) return ex->error(400, "bad_cursor", "\"after\" is a cursor from an earlier page of the same order");
    }
    const std::vector<StageRecord> stages = services.store.stagePage(order, after, limit);
    Json::Value reply(Json::objectValue);
    reply["stages"] = Json::Value(Json::arrayValue);
    for (const StageRecord& s : stages) reply["stages"].append(stageSummaryJson(s));
    // A page shorter than the limit is the last one, so its "next" is null.
    reply["next"] = int(stages.size()) == limit ? Json::Value(cursorAfter(order, stages.back())) : Json::Value(Json::nullValue);
    ex->json(200, reply);
}

void deleteStage(Services& services, const ExchangePtr& ex) {
    std::optional<PlayerRecord> me = ex->player(services);
    if (!me) return;
    std::optional<std::string> id = stageIdParam(ex);
    if (!id) return;
    // The store is given the player's id and decides on authorship and deletion in one call, so
    // there is no earlier check here that could go stale.
    switch (services.store.deleteStage(*id, me->id)) {
        case Store::Deleted::Deleted: {
            Reply reply;
            // A 204 has no body, so it goes straight to finish instead of through json(), which
            // would write one.
            reply.status = 204;
            return ex->finish(std::move(reply));
        }
        case Store::Deleted::NotAuthor: return ex->error(403, "not_author", "only its author may delete a stage");
        case Store::Deleted::NotFound: return ex->error(404, "not_found", "no stage has that id");
    }
}

void postPlay(Services& services, const ExchangePtr& ex) {
    std::optional<PlayerRecord> me = ex->player(services);
    if (!me) return;
    std::optional<std::string> id = stageIdParam(ex);
    if (!id) return;
    std::optional<Json::Value> body = ex->jsonBody();
    if (!body) return;
    // Shared by plays with and without a drop. It may run later on a proof worker, so the ids and
    // the exchange are captured by value.
    auto count = [&services, ex, stageId = *id, playerId = me->id](bool cleared, const Verdict* verdict) {
        std::optional<Store::PlayTally> tally = services.store.recordPlay(stageId, playerId, cleared);
        // The stage may be deleted while its proof waits in the queue, so this can happen even
        // after the handler has found it.
        if (!tally) return ex->error(404, "not_found", "no stage has that id");
        Json::Value reply(Json::objectValue);
        reply["counted"] = tally->firstPlay;
        reply["cleared"] = cleared;
        // "cleared" tells how this play went, while "clearCounted" tells whether it added to the
        // stage's clears: a repeated clear can have the first true and the second false.
        reply["clearCounted"] = tally->firstClear;
        reply["plays"] = Json::Int64(tally->plays);
        reply["clears"] = Json::Int64(tally->clears);
        if (verdict) reply["frames"] = Json::Int64(verdict->frames);
        ex->json(200, reply);
    };
    // A "drop" that is present but null does not end here: it goes on to readDrop and gets a 400.
    if (!body->isMember("drop")) return count(false, nullptr);  // a play without its drop is never a clear
    ProofDrop drop;
    std::string why;
    if (!readDrop((*body)["drop"], drop, why)) return ex->error(400, "bad_drop", "\"drop\": " + why);
    std::optional<StageRecord> stage = services.store.stage(*id);
    if (!stage) return ex->error(404, "not_found", "no stage has that id");
    // A drop that does not clear is still recorded as a play. The verdict is passed as a pointer
    // because count uses it only during this call.
    playProof(services, ex, stage->document, drop, [count](const Verdict& v) { count(v.cleared, &v); });
}

}  // namespace stageserver
