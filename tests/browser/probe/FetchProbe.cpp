// A page that sends the engine's HTTP client at the paths of its own server
// and writes each reply to the console as one JSON line, in the order the
// replies come: the browser test (fetch.test.mjs) serves misbehaving replies
// there and reads what the client made of them. The limits are the desktop's
// kinds of limit, made small: 1 s to answer, 2 s for the whole reply, 1000
// bytes of body.

#include <emscripten.h>

#include <chrono>
#include <cstdio>
#include <memory>
#include <string>

#include "engine/net/HttpClient.h"
#include "engine/scene/Director.h"

namespace {

void send(const std::string& path) {
    auto request = std::make_shared<engine::HttpRequest>();
    request->setUrl(path);
    request->setMethod(engine::HttpRequest::Method::Get);
    request->setResponseCallback([path](engine::HttpClient&, engine::HttpResponse& reply) {
        std::string error;
        for (char c : reply.error) error += c == '"' || c == '\\' ? '\'' : c;
        std::printf("{\"path\":\"%s\",\"succeeded\":%s,\"status\":%ld,\"bytes\":%zu,\"error\":\"%s\"}\n",
                    path.c_str(), reply.succeeded ? "true" : "false", reply.status, reply.body.size(), error.c_str());
    });
    engine::HttpClient::instance().send(request);
}

void frame() { engine::Director::instance().mainThreadQueue()->drain(); }

}  // namespace

int main() {
    using std::chrono::milliseconds;
    engine::HttpClient& client = engine::HttpClient::instance();
    client.setMaxBodyBytes(1000);
    client.setTimeouts(milliseconds(1000), milliseconds(2000));
    for (const char* path : {"ok", "large", "large-unsized", "missing", "silent", "trickle", "ok"}) send(path);
    emscripten_set_main_loop(frame, 0, 0);
    return 0;
}
