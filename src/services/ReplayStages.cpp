/*
 * Finds the text a past attempt was played on and reports whether it has changed since. The entry
 * picks one of three routes: a player's stage through PlayerStages, a built-in stage from its
 * packed file, or an additional stage over HTTP. Each route ends in one call of `done`, with
 * either a stage and an empty key or no stage and a message key.
 */
#include "services/ReplayStages.h"

#include <cstdio>
#include <memory>

#include "engine/io/ArrivingFiles.h"
#include "engine/io/FileUtils.h"
#include "engine/net/HttpClient.h"
#include "engine/scene/Director.h"
#include "play/Progress.h"
#include "services/HttpManager.h"
#include "services/PlayerStages.h"
#include "text/ReplayLink.h"
#include "text/TextHash.h"

namespace {

using Done = std::function<void(std::optional<ReplayStage>, const std::string&)>;

void playDocument(const HistoryEntry& entry, const std::string& document, const Done& done) {
    ReplayStage stage;
    stage.source = StageSource{StageSource::Kind::Document, 0, document};
    // An entry without a hash counts as changed, because sameText never matches an empty one.
    stage.changed = !ReplayStages::sameText(entry.stageHash, document);
    done(stage, "");
}

}  // namespace

std::string ReplayStages::builtinText(int stage) {
    if (stage <= 2) return "";
    char path[32];
    std::snprintf(path, sizeof path, "data/lvl%d.csv", stage);
    return engine::FileUtils::instance().readText(path);
}

bool ReplayStages::sameText(const std::string& hash, const std::string& text) {
    // Compares only as many characters as `hash` has: "3fa9" matches a text hash starting "3fa9".
    // An empty hash would match every text, so it is ruled out first.
    return !hash.empty() && textHash(text).compare(0, hash.size(), hash) == 0;
}

void ReplayStages::open(const HistoryEntry& entry, Done done) {
    // Tested before the number, because `stage` is 0 on a player's stage and says nothing there.
    if (!entry.playerStage.empty()) {
        PlayerStages::open(entry.playerStage, [entry, done](PlayerStages::Opened opened) {
            if (!opened.document) {
                done(std::nullopt, opened.why == ServiceReply::Kind::NotFound ? "STAGE_NOT_FOUND" : "SERVICE_UNREACHABLE");
                return;
            }
            playDocument(entry, *opened.document, done);
        });
        return;
    }
    if (progress::isBuiltin(entry.stage)) {
        // A page's level files may still be on their way at its start (a link in its address).
        engine::arriving::whenAllHere([entry, done] {
            ReplayStage stage;
            stage.source = StageSource{StageSource::Kind::Builtin, entry.stage, ""};
            stage.changed = !sameText(entry.stageHash, builtinText(entry.stage));
            // Posted instead of called, so `done` does not run inside this callback.
            engine::Director::instance().mainThreadQueue()->post([done, stage] { done(stage, ""); });
        });
        return;
    }
    auto request = std::make_shared<HttpManager>();
    request->setUrl(HttpManager::serverUrl("%splusadditions/%d.json", progress::additionalNumber(entry.stage)));
    request->setMethod(engine::HttpRequest::Method::Get);
    request->setCustomResponseCallback(
        [entry, done](Json::Value reply) {
            // The document arrives as a string inside the "json" member, not as nested JSON. A
            // reply that is not an object becomes null and so fails the string test below.
            const Json::Value json = reply.isObject() ? reply["json"] : Json::Value();
            if (!json.isString() || json.asString().empty()) {
                done(std::nullopt, "NETWORK_ERROR");
                return;
            }
            playDocument(entry, json.asString(), done);
        },
        [done](Json::Value) { done(std::nullopt, "NETWORK_ERROR"); });
    engine::HttpClient::instance().send(request);
}
