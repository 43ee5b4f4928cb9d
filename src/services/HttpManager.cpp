// Turns the engine's raw reply into one JSON callback.

#include "services/HttpManager.h"

#include <json/reader.h>

#include <cmath>
#include <exception>
#include <limits>
#include <memory>
#include <string_view>

#include "engine/base/Log.h"
#include "services/Settings.h"

namespace {

/// How much of a reply that is not an object the log shows.
constexpr size_t kLoggedBodyBytes = 512;

/// The reply's "error" member read as an integer: missing or null is 0, a
/// boolean is 0 or 1, a number is truncated. Any other kind (a string, an
/// array) is not something the server sends; it counts as a refusal rather
/// than being taken for success.
bool reportsError(const Json::Value& reply) {
    const Json::Value& error = reply["error"];
    if (error.isNull()) return false;
    if (error.isBool()) return error.asBool();
    if (error.isNumeric()) return std::trunc(error.asDouble()) != 0;
    return true;
}

}  // namespace

HttpManager::HttpManager() = default;

bool HttpManager::parseJson(std::string_view text, Json::Value& out) {
    Json::CharReaderBuilder builder;
    builder["collectComments"] = false;
    std::unique_ptr<Json::CharReader> reader(builder.newCharReader());
    std::string errors;
    try {
        return reader->parse(text.data(), text.data() + text.size(), &out, &errors);
    } catch (const std::exception&) {  // nesting deeper than the reader allows
        return false;
    }
}

void HttpManager::setCustomResponseCallback(const JsonCallback& success, const JsonCallback& error) {
    success_ = success;
    error_ = error;
    engine::debugText("httpAccess");
    setResponseCallback([this](engine::HttpClient& client, engine::HttpResponse& response) {
        requestCallback(client, response);
    });
}

Json::Value HttpManager::synthesizedError() {
    Json::Value error(Json::objectValue);
    error["error"] = 0;
    return error;
}

void HttpManager::requestCallback(engine::HttpClient&, engine::HttpResponse& response) {
    // Copies, so a callback that drops the last reference to this request
    // (or replaces the screen) cannot pull the function out from under us.
    const JsonCallback success = success_, error = error_;
    auto fail = [&error](Json::Value value) {
        if (error) error(std::move(value));
    };
    if (!response.succeeded) {
        fail(synthesizedError());
        return;
    }
    const std::string_view body(response.body.data(), response.body.size());
    Json::Value reply;
    if (!parseJson(body, reply)) {
        fail(synthesizedError());
        return;
    }
    if (!reply.isObject()) {
        fail(synthesizedError());
        // The server's text, cut and escaped: a large body must not make a
        // large log line, nor control bytes reach the player's terminal.
        engine::logText(engine::logExcerpt(body, kLoggedBodyBytes));
        return;
    }
    if (reportsError(reply)) {
        fail(std::move(reply));
    } else if (success) {
        success(std::move(reply));
    }
}

std::string HttpManager::serverUrl(const std::string& pattern, int number) {
    std::string url;
    for (size_t i = 0; i < pattern.size(); ++i) {
        if (pattern[i] == '%' && i + 1 < pattern.size() && pattern[i + 1] == 's') {
            url += Settings::instance().serverBase();
            ++i;
        } else if (pattern[i] == '%' && i + 1 < pattern.size() && pattern[i + 1] == 'd') {
            url += std::to_string(number);
            ++i;
        } else {
            url += pattern[i];
        }
    }
    return url;
}

int HttpManager::intMember(const Json::Value& reply, const char* key, int fallback) {
    if (!reply.isObject()) return fallback;
    const Json::Value& member = reply[key];
    if (member.isBool()) return member.asBool() ? 1 : 0;
    if (!member.isNumeric()) return fallback;
    const double value = std::trunc(member.asDouble());
    if (value >= std::numeric_limits<int>::max()) return std::numeric_limits<int>::max();
    if (value <= std::numeric_limits<int>::min()) return std::numeric_limits<int>::min();
    return static_cast<int>(value);
}
