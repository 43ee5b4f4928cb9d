/*
 * Builds requests to the stage service and hands each sorted reply to a callback. All of them go
 * through send, which takes the base URL from the settings every time. Requests made as a player
 * use the token in the save file; sendAsPlayer creates a player first when that token is unusable,
 * and sendAuthorised replaces one that the service rejects. sortReply turns status and body into
 * the kinds a screen can tell apart.
 */
#include "services/StageService.h"

#include <json/writer.h>

#include <memory>

#include "engine/base/Log.h"
#include "engine/net/HttpClient.h"
#include "services/DataManager.h"
#include "services/HttpManager.h"
#include "services/SaveKeys.h"
#include "services/Settings.h"

namespace {

/// One request with its body and headers, whose reply is sorted for `done`.
void send(engine::HttpRequest::Method method, const std::string& path, const std::string& body,
          const std::string& token, StageService::Callback done) {
    const std::string base = Settings::instance().stageService();
    auto request = std::make_shared<engine::HttpRequest>();
    if (base.empty()) {
        // No service: answered on the next frame, as every reply is.
        request->setMethod(engine::HttpRequest::Method::Unset);
    } else {
        // The base ends in "/", so paths are given without a leading one.
        request->setUrl(base + path);
        request->setMethod(method);
    }
    if (method == engine::HttpRequest::Method::Post || method == engine::HttpRequest::Method::Patch) {
        request->setBody(body);
        request->addHeader("Content-Type: application/json");
    }
    if (!token.empty()) request->addHeader("Authorization: Bearer " + token);
    request->setResponseCallback([done = std::move(done)](engine::HttpClient&, engine::HttpResponse& response) {
        const std::string text(response.body.begin(), response.body.end());
        // A status of 0 means the transfer itself failed, including the case with no service set,
        // and is sorted as Unreachable.
        if (done) done(StageService::sortReply(response.status != 0, response.status, text));
    });
    engine::HttpClient::instance().send(request);
}

/// True for a token as the service makes them (base64url): anything else, an
/// edited save file's or a reply's, could change the header it is sent in.
bool soundToken(const std::string& token) {
    // An empty token fails too, which leads sendAsPlayer to create a player.
    if (token.empty() || token.size() > 256) return false;
    for (char c : token)
        if (!((c >= '0' && c <= '9') || (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || c == '-' || c == '_'))
            return false;
    return true;
}

/// Makes a new anonymous player and keeps its token; `done` gets the token
/// ("" when the service made none).
void createPlayer(std::function<void(std::string)> done) {
    send(engine::HttpRequest::Method::Post, "v1/players", "{}", "", [done](ServiceReply reply) {
        // A reply without a body gives a null value here, which the string test below turns down.
        const Json::Value& token = reply.body["token"];
        if (!reply.ok() || !token.isString() || !soundToken(token.asString())) {
            engine::logLine("the stage service made no player (status %ld)", reply.status);
            done("");
            return;
        }
        // Stored before done runs, so later requests find the new token even if the request
        // waiting for it fails. It overwrites the rejected one.
        DataManager::getInstance()->setFileText(savekeys::kPlayerToken, token.asString());
        done(token.asString());
    });
}

/// Sends a request as the player of `token`; a token the service does not
/// know (401) is replaced by a new player's once.
void sendAuthorised(engine::HttpRequest::Method method, const std::string& path, const std::string& body,
                    const std::string& token, bool retry, StageService::Callback done) {
    // The request is captured whole because it may have to be sent again. On a 401 the order is:
    // new player, then the same request with the fresh token.
    send(method, path, body, token, [method, path, body, retry, done](ServiceReply reply) {
        if (reply.status != 401 || !retry) {
            done(std::move(reply));
            return;
        }
        createPlayer([method, path, body, done](std::string fresh) {
            if (fresh.empty()) {
                // A default reply is Unreachable with status 0, whatever status the attempt to
                // create the player got.
                done(ServiceReply{});
                return;
            }
            // Passing false for retry ends the chain: a second 401 goes to done as Refused, so
            // players aren't created in a loop.
            sendAuthorised(method, path, body, fresh, false, done);
        });
    });
}

}  // namespace

bool StageService::configured() { return !Settings::instance().stageService().empty(); }

void StageService::listStages(const std::string& order, const std::string& after, Callback done) {
    // Any order other than "popular" is sent as "new". A first page asks for
    // "v1/stages?order=new&limit=20".
    std::string path = "v1/stages?order=" + std::string(order == "popular" ? "popular" : "new") +
                       "&limit=" + std::to_string(kPageSize);
    // The cursor came from the service; it is sent back only when it is plain
    // enough to stand in a query unescaped.
    bool plain = !after.empty() && after.size() <= 256;
    for (char c : after)
        plain = plain && ((c >= '0' && c <= '9') || (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || c == '-' ||
                          c == '_' || c == '.' || c == '~');
    // A cursor that is empty, longer than 256 characters or not plain is left out, so the request
    // is the one for the first page.
    if (plain) path += "&after=" + after;
    send(engine::HttpRequest::Method::Get, path, "", "", std::move(done));
}

void StageService::fetchStage(const std::string& id, Callback done) {
    // The id is joined to the path unescaped, so callers must pass it in its written form.
    send(engine::HttpRequest::Method::Get, "v1/stages/" + id, "", "", std::move(done));
}

std::string StageService::compact(const Json::Value& value) {
    Json::StreamWriterBuilder writer;
    writer["indentation"] = "";
    return Json::writeString(writer, value);
}

Json::Value StageService::dropJson(const ServiceDrop& drop) {
    Json::Value json(Json::objectValue);
    json["size"] = drop.size;
    json["x"] = drop.x;
    json["at"] = drop.at;
    return json;
}

std::string StageService::playBody(const std::optional<ServiceDrop>& clear) {
    // Starting from an object makes a play without a clear come out as {} and not as null.
    Json::Value body(Json::objectValue);
    if (clear) body["drop"] = dropJson(*clear);
    return compact(body);
}

void StageService::reportPlay(const std::string& id, const std::optional<ServiceDrop>& clear, Callback done) {
    sendAsPlayer(engine::HttpRequest::Method::Post, "v1/stages/" + id + "/plays", playBody(clear), std::move(done));
}

void StageService::renamePlayer(const std::string& name, Callback done) {
    Json::Value body(Json::objectValue);
    // The JSON writer escapes quotes and control characters, so the name can be passed as typed.
    body["name"] = name;
    sendAsPlayer(engine::HttpRequest::Method::Patch, "v1/players/me", compact(body), std::move(done));
}

void StageService::sendAsPlayer(engine::HttpRequest::Method method, const std::string& path, const std::string& body,
                                Callback done) {
    const std::string token = DataManager::getInstance()->getFileText(savekeys::kPlayerToken);
    if (soundToken(token)) {
        // A stored token may be unknown to the service by now, so this request may replace it
        // once.
        sendAuthorised(method, path, body, token, true, std::move(done));
        return;
    }
    createPlayer([method, path, body, done = std::move(done)](std::string fresh) {
        if (fresh.empty()) {
            done(ServiceReply{});
            return;
        }
        // The token was made a moment ago, so a 401 now is reported and not answered with yet
        // another player.
        sendAuthorised(method, path, body, fresh, false, done);
    });
}

void StageService::getAsPlayer(const std::string& path, Callback done) {
    const std::string token = DataManager::getInstance()->getFileText(savekeys::kPlayerToken);
    // An unusable token is left out and the request goes unsigned. A 401 isn't retried here; it
    // reaches done as Refused.
    send(engine::HttpRequest::Method::Get, path, "", soundToken(token) ? token : "", std::move(done));
}

ServiceReply StageService::sortReply(bool reached, long status, const std::string& body) {
    ServiceReply reply;
    reply.status = status;
    if (!reached) return reply;
    Json::Value parsed;
    const bool object = HttpManager::parseJson(body, parsed) && parsed.isObject();
    if (status >= 200 && status <= 299) {
        if (object || status == 204) {  // 204 (a deletion) has no body by its nature
            reply.kind = ServiceReply::Kind::Ok;
            reply.body = std::move(parsed);
        }
        // A 2xx reply whose body isn't an object stays Unreachable but keeps its status, so a web
        // page answered with 200 gives Unreachable and 200.
        return reply;
    }
    // Everything else outside 2xx is Refused, redirects included; the body stays null unless it is
    // an object.
    reply.kind = status == 404 ? ServiceReply::Kind::NotFound : ServiceReply::Kind::Refused;
    if (object) reply.body = std::move(parsed);
    return reply;
}
