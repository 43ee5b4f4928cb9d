/*
 * Brings a request to a single reply, whichever thread gives it. Replies built by json and error
 * end in finish, which lets the first one through, records it and passes it to the callback given
 * at construction. The calls that read the player or the body answer a failure themselves and
 * return nullopt, so a handler only has to return. guarded turns exceptions into replies and may
 * do so even after one was sent, because finish drops the later one.
 */
#include "api/Exchange.h"

#include <json/reader.h>
#include <json/writer.h>

#include "base/Secrets.h"
#include "ops/RequestLog.h"

namespace stageserver {

std::string jsonText(const Json::Value& value) {
    // One writer a thread: writing keeps state in the writer while it runs.
    thread_local const std::unique_ptr<Json::StreamWriter> writer = [] {
        Json::StreamWriterBuilder builder;
        builder["indentation"] = "";
        builder["emitUTF8"] = true;
        return std::unique_ptr<Json::StreamWriter>(builder.newStreamWriter());
    }();
    std::ostringstream out;
    writer->write(value, &out);
    return out.str();
}

Exchange::Exchange(Request request, Target target, std::string client, Done done, Metrics& metrics)
    : request(std::move(request)), target(std::move(target)), client(std::move(client)), done_(std::move(done)),
      metrics_(metrics) {}

void Exchange::finish(Reply reply) {
    // exchange() gives back the old value, so of two threads arriving together just one sees false
    // and goes on. The other reply is dropped without being counted or logged.
    if (finished_.exchange(true)) return;
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start_).count();
    metrics_.countRequest(metrics_.routeIndex(route), reply.status, seconds);
    // Logging has to come before the next line, which moves the reply and its body away.
    logRequest({client, request.method, route, target.path, reply.status, reply.body.size(), seconds});
    done_(std::move(reply));
}

void Exchange::json(int status, const Json::Value& body, std::vector<std::pair<std::string, std::string>> headers) {
    Reply reply;
    reply.status = status;
    reply.headers = std::move(headers);
    reply.setHeader("Content-Type", "application/json");
    // Replies are kept out of caches unless the handler passed its own Cache-Control, as the
    // addition routes do.
    if (reply.header("Cache-Control").empty()) reply.setHeader("Cache-Control", "no-store");
    reply.body = jsonText(body);
    finish(std::move(reply));
}

void Exchange::error(int status, const std::string& code, const std::string& message,
                     std::vector<std::pair<std::string, std::string>> headers) {
    Json::Value body(Json::objectValue);
    body["error"] = code;
    body["message"] = message;
    json(status, body, std::move(headers));
}

void Exchange::databaseFailed(const DatabaseError& e) {
    // The messages are fixed texts, so nothing of the exception's own wording reaches the client.
    switch (e.kind) {
        case DatabaseError::Kind::Unavailable:
            metrics_.countDatabaseError("unavailable");
            error(503, "unavailable", "the database is not reachable; try again shortly", {{"Retry-After", "1"}});
            return;
        case DatabaseError::Kind::Full:
            metrics_.countDatabaseError("full");
            error(507, "storage_full", "the server has no room to keep this; nothing was changed");
            return;
        default:
            metrics_.countDatabaseError("other");
            error(500, "internal", "the request could not be carried out");
            return;
    }
}

void Exchange::guarded(const std::function<void()>& work) {
    try {
        work();
    } catch (const DatabaseError& e) {
        databaseFailed(e);
    } catch (const std::exception&) {
        error(500, "internal", "the request could not be carried out");
    }
}

namespace {

/// The token of "Authorization: Bearer TOKEN" when it has a token's shape.
std::optional<std::string> bearerToken(const std::string& field) {
    constexpr std::string_view kScheme = "Bearer ";
    // The field must be exactly 50 characters, 7 of scheme and 43 of token, and the scheme is
    // compared with its case. Anything else is refused without a hash or a database lookup.
    if (field.size() != kScheme.size() + 43 || field.compare(0, kScheme.size(), kScheme) != 0) return std::nullopt;
    const std::string token = field.substr(kScheme.size());
    for (char c : token)
        if (!(std::isalnum(static_cast<unsigned char>(c)) || c == '-' || c == '_')) return std::nullopt;
    return token;
}

}  // namespace

std::optional<PlayerRecord> Exchange::optionalPlayer(Services& services, bool& finished) {
    finished = false;
    const std::string& field = request.header("authorization");
    if (field.empty()) return std::nullopt;
    const std::optional<std::string> token = bearerToken(field);
    std::optional<PlayerRecord> player;
    // The store knows tokens by their hash, so the token is hashed before the lookup. A malformed
    // token leaves `player` empty and gets the same 401 as an unknown one.
    if (token) player = services.store.playerByTokenHash(sha256Hex(*token));
    if (!player) {
        finished = true;
        error(401, "unauthorized", "the bearer token is not one this server gave out",
              {{"WWW-Authenticate", "Bearer realm=\"pomu-server\""}});
        return std::nullopt;
    }
    // take() gives 0 while the player is within the limit, otherwise the wait that goes into
    // Retry-After. The limit is kept by player id, so it can only be applied after the lookup.
    if (int wait = services.tokenLimits.take(player->id)) {
        finished = true;
        metrics_.countRateLimited(true);
        error(429, "too_many_requests", "too many requests with this token; wait and try again",
              {{"Retry-After", std::to_string(wait)}});
        return std::nullopt;
    }
    return player;
}

std::optional<PlayerRecord> Exchange::player(Services& services) {
    bool finished = false;
    std::optional<PlayerRecord> player = optionalPlayer(services, finished);
    // Without a token nothing has been sent yet, so the 401 is given here; when `finished` is set,
    // optionalPlayer has already replied.
    if (!player && !finished)
        error(401, "unauthorized", "this needs a player's bearer token (POST /v1/players gives one)",
              {{"WWW-Authenticate", "Bearer realm=\"pomu-server\""}});
    return player;
}

std::optional<Json::Value> Exchange::jsonBody() {
    if (request.body.empty()) return Json::Value(Json::objectValue);
    // One reader a thread, made once: making one costs more than reading a body.
    thread_local const std::unique_ptr<Json::CharReader> reader = [] {
        Json::CharReaderBuilder builder;
        // Strict mode refuses comments, duplicate keys and text after the value. It also sets a
        // stack limit of its own, so the lower one on the next line must come after it.
        Json::CharReaderBuilder::strictMode(&builder.settings_);
        builder["stackLimit"] = 64;
        return std::unique_ptr<Json::CharReader>(builder.newCharReader());
    }();
    Json::Value value;
    std::string problem;
    const char* begin = request.body.data();
    bool parsed = false;
    try {
        parsed = reader->parse(begin, begin + request.body.size(), &value, &problem);
    } catch (const std::exception&) {
        parsed = false;  // nested deeper than the reader's limit
    }
    // Strict mode accepts an array as the root too, hence the test for an object: handlers look
    // members up by name, which throws on an array.
    if (!parsed || !value.isObject()) {
        error(400, "bad_json", "the body is not a JSON object");
        return std::nullopt;
    }
    return value;
}

}  // namespace stageserver
