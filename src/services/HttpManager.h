#pragma once
// One exchange with the game server: the engine's HTTP request with a success
// and an error callback, each taking the parsed JSON reply. A sender creates
// one per request, fills it in, hands it to the engine's HTTP client and drops
// its own reference:
//
//   auto request = std::make_shared<HttpManager>();
//   request->setUrl(HttpManager::serverUrl("%splus/count.json"));
//   request->setMethod(engine::HttpRequest::Method::Get);
//   request->setCustomResponseCallback(success, error);
//   engine::HttpClient::instance().send(request);
//   request.reset();
//
// The reply is handled on the main thread; exactly one callback runs, once.

#include <json/value.h>

#include <functional>
#include <memory>
#include <string>
#include <string_view>

#include "engine/net/HttpClient.h"

class HttpManager : public engine::HttpRequest {
public:
    using JsonCallback = std::function<void(Json::Value)>;

    /// No method yet, empty URL, both callbacks empty.
    HttpManager();

    /// Copies in both callbacks, logs "httpAccess" and installs
    /// `requestCallback` as this request's response handler.
    void setCustomResponseCallback(const JsonCallback& success, const JsonCallback& error);

    /// The response handler: a failed exchange, a body that is not JSON or not
    /// an object go to the error callback with {"error": 0} (a body that is
    /// JSON but not an object is also logged: its first 512 bytes, control
    /// bytes escaped, and its size); an object with a
    /// non-zero "error" goes to the error callback as received; any other
    /// object goes to the success callback.
    void requestCallback(engine::HttpClient& client, engine::HttpResponse& response);

    /// Parses `body` as JSON (comments not collected) into `out`; false when
    /// it is not JSON (or nests deeper than the reader allows).
    static bool parseJson(std::string_view body, Json::Value& out);

    /// The object handed to the error callback for every client-side failure.
    static Json::Value synthesizedError();

    /// Formats an endpoint pattern: its "%s" becomes the server base URL
    /// (Settings::serverBase, ending in "/") and its "%d" becomes `number`.
    static std::string serverUrl(const std::string& pattern, int number = 0);

    /// A reply member read as an integer: numbers truncated toward zero and
    /// clamped to the int range, booleans 0 or 1, `fallback` when the member
    /// is missing or of another kind (never throws, whatever the server sent).
    static int intMember(const Json::Value& reply, const char* key, int fallback);

private:
    JsonCallback success_;
    JsonCallback error_;
};

/// A JSON callback that calls `handler` on `screen` while the screen still
/// exists and does nothing once it is gone, so a late reply never reaches a
/// destroyed screen.
template <class Screen>
HttpManager::JsonCallback weakJsonCallback(const std::shared_ptr<Screen>& screen,
                                           void (Screen::*handler)(Json::Value)) {
    std::weak_ptr<Screen> weak = screen;
    return [weak, handler](Json::Value reply) {
        if (auto alive = weak.lock()) ((*alive).*handler)(std::move(reply));
    };
}
